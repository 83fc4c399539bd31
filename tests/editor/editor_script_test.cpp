// The editor and its packs headless: scripts draw, save, undo, play and show the route in
// zibo-edit, and the game plays a pack zibo-edit built.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level_src.h"
#include "platform/winksa.h"
#include "test_util.h"

namespace {

// Window position (640 x 480) of the centre of playfield cell (x, y).
std::string cell(int x, int y) {
  return "click " + std::to_string(32 * (x - 1) + 16) + " " + std::to_string(96 + 32 * (y - 1) + 16) + "\nwait 1\n";
}

std::string keys(const std::string &names) {
  std::string s;
  std::stringstream in(names);
  std::string k;
  while (in >> k) s += "key " + k + "\nwait 1\n";
  return s;
}

const char *SAVE = "hold left ctrl\nkey s\nwait 1\nrelease left ctrl\nwait 1\n";
// A fast Ctrl+S: Ctrl is let go within the frame, before the editor reads the S.
const char *FAST_SAVE = "hold left ctrl\nkey s\nrelease left ctrl\nwait 1\n";

class EditorRun : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override { dir = make_temp_dir(false); }

  // Runs zibo-edit on script with args; returns the trace's texts.
  std::vector<std::string> edit(const std::string &script, const std::string &args) {
    std::ofstream(dir + "/script.txt") << script;
    remove((dir + "/trace.txt").c_str());
    std::string out;
    int rc = run_command(
        "cd '" + dir + "' && env ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt '" ZIBO_EDIT_BIN "' " + args, &out);
    EXPECT_EQ(rc, 0) << out;
    std::vector<std::string> texts;
    for (const TraceLine &l : read_trace(dir + "/trace.txt")) texts.push_back(l.text);
    return texts;
  }
  static bool has(const std::vector<std::string> &t, const std::string &prefix) {
    for (const std::string &s : t)
      if (s.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
};

TEST_F(EditorRun, DrawByClicksUndoRedoTitleAndSave) {
  std::string s = keys("s") + cell(2, 3) + keys("1") + cell(3, 3) + cell(4, 3) + cell(5, 3);
  s += "click 120 10\nwait 1\n";  // palette: the solid tile
  s += cell(6, 3) + keys("2") + cell(7, 3);
  s += keys("z z y");  // the double goes, the solid goes and comes back
  s += keys("return") + keys("backspace backspace backspace backspace backspace backspace backspace backspace");
  s += "hold left shift\nkey m\nwait 1\nrelease left shift\nwait 1\n" + keys("y space");
  s += "hold left shift\nkey r\nwait 1\nrelease left shift\nwait 1\n" + keys("o w return");
  s += SAVE;
  std::vector<std::string> t = edit(s, "mine.txt");
  std::string want = "title: My Row\ngrid:\n....................\n....................\n.S111#..............\n";
  for (int y = 4; y <= LV_H; y++) want += "....................\n";
  want += "solution: RRRR\n";
  EXPECT_EQ(read_text(dir + "/mine.txt"), want);
  EXPECT_TRUE(has(t, "verdict WON: 4 STEPS 0.8S"));
  EXPECT_TRUE(has(t, "verdict CANNOT BE WON: NO START"));  // the empty level it started from
}

TEST_F(EditorRun, PlayAlongTheRouteWinsAndRouteShowWins) {
  std::string src = "title: Four\ngrid:\n.S111#..............\n";
  for (int y = 2; y <= LV_H; y++) src += "....................\n";
  src += "solution: RRRR\n";
  std::ofstream(dir + "/four.txt") << src;
  // Play: confirm the start sequence, step right four times, confirm the praise.
  std::string s = keys("p") + "wait 3\nkey return\nwait 1\n";
  for (int i = 0; i < 4; i++) s += "key right\nwait 8\n";
  s += "wait 5\nkey return\nwait 3\n";
  s += keys("r") + "wait 150\n";  // the route shown by the engine, confirmed by itself
  std::vector<std::string> t = edit(s, "four.txt");
  int won = 0;
  for (const std::string &l : t) won += l.compare(0, 6, "won 1 ") == 0;
  EXPECT_EQ(won, 2);
  EXPECT_TRUE(has(t, "screen sequence 5"));
  EXPECT_EQ(read_text(dir + "/four.txt"), src);  // nothing saved
}

TEST_F(EditorRun, PlayOnlyTriesTheLevelOnceAndEnds) {
  std::string src = "title: Four\ngrid:\n.S111#..............\n";
  for (int y = 2; y <= LV_H; y++) src += "....................\n";
  std::ofstream(dir + "/four.txt") << src + "solution: RRRR\n";
  std::string s = "wait 3\nkey return\nwait 1\n";
  for (int i = 0; i < 4; i++) s += "key right\nwait 8\n";
  s += "wait 5\nkey return\nwait 3\n";
  // The run ends after the one try, long before the script does: no editor frame follows.
  std::vector<std::string> t = edit(s + "wait 500\n", "--play four.txt");
  EXPECT_TRUE(has(t, "won 1 "));
  EXPECT_FALSE(has(t, "verdict "));
  std::string out;
  EXPECT_EQ(run_command("cd '" + dir + "' && '" ZIBO_EDIT_BIN "' --play missing.txt", &out), 2) << out;
}

TEST_F(EditorRun, UndecidedWithATinyBudget) {
  std::vector<std::string> t = edit("wait 2\n", "--budget 5 '" ZIBO_SOURCE_DIR "/assets/levels/normal/zibo-020.txt'");
  EXPECT_TRUE(has(t, "verdict UNDECIDED"));
}

// The window's close button asks like Escape when there are unsaved changes: the first
// close keeps the editor open, a second one ends it without saving.
TEST_F(EditorRun, CloseButtonAsksBeforeUnsavedChangesAreLost) {
  const std::string paint = keys("s") + cell(2, 3) + keys("1") + cell(3, 3);
  std::vector<std::string> t = edit(paint + "quit\nwait 3\n" + cell(4, 3) + SAVE, "kept.txt");
  EXPECT_NE(read_text(dir + "/kept.txt").find(".S11"), std::string::npos) << "editor ended at the first close";
  edit(paint + "quit\nwait 3\nquit\nwait 3\n" + SAVE, "dropped.txt");
  EXPECT_TRUE(read_text(dir + "/dropped.txt").empty()) << "the second close did not end the editor";
  // Without changes one close is enough: the save below never runs.
  edit("wait 2\nquit\nwait 3\n" + keys("s") + cell(2, 3) + SAVE, "clean.txt");
  EXPECT_TRUE(read_text(dir + "/clean.txt").empty());
}

// Tab's tile set is part of the level: saved as its tileset line and shown again on loading.
// The save is a fast Ctrl+S, as a browser's synthetic keys or a quick hand make it.
TEST_F(EditorRun, TileSetIsSavedWithTheLevel) {
  std::string src = "title: Four\ngrid:\n.S111#..............\n";
  for (int y = 2; y <= LV_H; y++) src += "....................\n";
  std::ofstream(dir + "/four.txt") << src + "solution: RRRR\n";
  edit(keys("tab tab") + FAST_SAVE, "four.txt");
  EXPECT_EQ(read_text(dir + "/four.txt"), "title: Four\ntileset: classic\n" + src.substr(12) + "solution: RRRR\n");
}

// A level in a named pack folder shows the pack's name and maker.
TEST_F(EditorRun, NamesThePackTheLevelBelongsTo) {
  std::ofstream(dir + "/pack.txt") << "name: Crumbling Towers\r\nauthor: Kim\x01\n";
  std::vector<std::string> t = edit("wait 2\n", "01-new.txt");
  EXPECT_TRUE(has(t, "pack Crumbling Towers by Kim")) << (t.empty() ? "" : t[0]);
}

// A source that cannot be read opens the window with the reason (its line), ends with status 1.
TEST_F(EditorRun, UnreadableSourceOpensAWindowWithTheError) {
  std::ofstream(dir + "/bad.txt") << "title: x\ngrid:\n....\n";
  std::ofstream(dir + "/script.txt") << "wait 3\nshot shot.bmp\nwait 2\nkey escape\nwait 2\n";
  std::string out;
  int rc = run_command(
      "cd '" + dir + "' && env ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt '" ZIBO_EDIT_BIN "' bad.txt", &out);
  EXPECT_EQ(rc, 1) << out;
  std::vector<std::string> t = trace_events(dir + "/trace.txt", "cannot open");
  ASSERT_EQ(t.size(), 1u) << read_text(dir + "/trace.txt");
  EXPECT_NE(t[0].find("bad.txt: line 3: grid rows need 20 characters"), std::string::npos) << t[0];
  EXPECT_FALSE(read_text(dir + "/shot.bmp").empty());  // the window was drawn
  EXPECT_EQ(read_text(dir + "/bad.txt"), "title: x\ngrid:\n....\n");
}

class PackRun : public EditorRun {
 protected:
  void level(const std::string &file, const std::string &row, const std::string &sol, const std::string &extra = "") {
    std::string src = "title: " + file + "\n" + extra + "grid:\n" + row + "\n";
    for (int y = 2; y <= LV_H; y++) src += "....................\n";
    std::ofstream(dir + "/pack/" + file) << src + "solution: " + sol + "\n";
  }
  int pack(std::string *out) {
    return run_command("'" ZIBO_EDIT_BIN "' --pack '" + dir + "/pack' '" + dir + "/maps.ksa' 2>&1", out);
  }
};

TEST_F(PackRun, GamePlaysThePackAndEndsAfterItsLastLevel) {
  ASSERT_EQ(system(("mkdir -p '" + dir + "/pack' '" + dir + "/game/data' '" + dir + "/x'").c_str()), 0);
  level("10-second.txt", "#1111S..............", "LLLLL", "tileset: 2\n");
  level("2-first.txt", "S111#...............", "");  // no route written: the search finds one
  std::ofstream(dir + "/pack/README.txt") << "My pack, have fun\n";
  std::ofstream(dir + "/pack/pack.txt") << "name: Two Rows\nauthor: Kim\n";
  std::string out;
  ASSERT_EQ(pack(&out), 0) << out;
  // In the order of the numbers; the README is named as no level, pack.txt not at all.
  EXPECT_LT(out.find("level 1: 2-first.txt"), out.find("level 2: 10-second.txt")) << out;
  EXPECT_NE(out.find("README.txt is not a level"), std::string::npos) << out;
  EXPECT_EQ(out.find("pack.txt is not"), std::string::npos) << out;
  // The two levels are the whole normal set, beside the 32 classic ones and their tile sets.
  ASSERT_EQ(run_command("'" ZIBO_BUILD_DIR "/ksatool' extract '" + dir + "/maps.ksa' '" + dir + "/x' && ls '" + dir +
                            "/x' | grep -c '^zibo-'; ls '" + dir + "/x' | grep -c '^lev'",
                        &out),
            0);
  EXPECT_EQ(out, "2\n32\n");
  EXPECT_EQ(read_text(dir + "/x/tilesets.txt"), "12");

  std::string g = dir + "/game";
  for (const char *a : {"gfx", "sfx"})
    ASSERT_EQ(
        symlink((std::string(ZIBO_BUILD_DIR) + "/data/" + a + ".ksa").c_str(), (g + "/data/" + a + ".ksa").c_str()), 0);
  ASSERT_EQ(rename((dir + "/maps.ksa").c_str(), (g + "/data/maps.ksa").c_str()), 0);
  std::string s = "wait 89\nkey return\nwait 1\nkey up\nwait 1\n";  // intro and credits skipped
  s += "key return\nwait 1\nkey return\nwait 1\n";                  // RUN ZIBO, level 1 starts
  for (int i = 0; i < 4; i++) s += "key right\nwait 8\n";
  s += "wait 5\nkey return\nwait 3\nkey return\nwait 1\n";  // praise, level 2 starts
  for (int i = 0; i < 5; i++) s += "key left\nwait 8\n";
  s += "wait 5\nkey return\nwait 3\nkey return\nwait 3\n";
  std::ofstream(g + "/script.txt") << s;
  ASSERT_EQ(run_game(g, "ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt", "", &out), 0) << out;
  std::vector<std::string> won = trace_events(g + "/trace.txt", "won ");
  ASSERT_EQ(won.size(), 2u);
  EXPECT_EQ(won[0].compare(0, 6, "won 1 "), 0);
  EXPECT_EQ(won[1].compare(0, 6, "won 2 "), 0);
  // The pack's last level ends the game: no shipped level follows.
  EXPECT_TRUE(trace_events(g + "/trace.txt", "level 3 ").empty());
  // After the end sequence comes the highscore entry or the menu, as after the shipped 48.
  std::string after;
  bool past_won = false;
  for (const TraceLine &l : read_trace(g + "/trace.txt")) {
    if (l.text.compare(0, 6, "won 2 ") == 0) past_won = true;
    if (past_won && after.empty() && l.text.compare(0, 7, "screen ") == 0 &&
        l.text.compare(0, 15, "screen sequence") != 0)
      after = l.text;
  }
  EXPECT_TRUE(after == "screen entry" || after == "screen menu") << read_text(g + "/trace.txt");
}

TEST_F(PackRun, RefusesWhatCannotBeWonAndSaysWhy) {
  ASSERT_EQ(system(("mkdir -p '" + dir + "/pack'").c_str()), 0);
  std::string out;
  std::ofstream(dir + "/pack/notes.txt") << "not a level\n";
  EXPECT_EQ(pack(&out), 1);  // no level files
  EXPECT_NE(out.find("no level sources"), std::string::npos) << out;
  level("1-a.txt", "S111#...............", "RRRR");
  level("2-b.txt", "S12.................", "");
  level("3-c.txt", "S##.................", "");
  EXPECT_EQ(pack(&out), 1);
  EXPECT_NE(out.find("2-b.txt: cannot be won (every route strands a tile)"), std::string::npos) << out;
  EXPECT_NE(out.find("3-c.txt: cannot be won (no tiles to clear)"), std::string::npos) << out;
  EXPECT_TRUE(read_text(dir + "/maps.ksa").empty());
  remove((dir + "/pack/3-c.txt").c_str());
  std::ofstream(dir + "/pack/2-b.txt") << "title: b\n";
  EXPECT_EQ(pack(&out), 1);
  EXPECT_NE(out.find("no grid"), std::string::npos) << out;
  // A solution that does not win is replaced by a found route, with a note.
  level("2-b.txt", "S111#...............", "RRR");
  EXPECT_EQ(pack(&out), 0) << out;
  EXPECT_NE(out.find("2-b.txt: its solution: line does not win it"), std::string::npos) << out;
}

}  // namespace
