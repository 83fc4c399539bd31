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

class EditorRun : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override { dir = make_temp_dir(false); }

  // Runs zibo-edit on script with args; returns the trace's texts.
  std::vector<std::string> edit(const std::string &script, const std::string &args) {
    std::ofstream(dir + "/script.txt") << script;
    remove((dir + "/trace.txt").c_str());
    std::string out;
    int rc = run_command("cd '" + dir + "' && env ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt '" ZIBO_EDIT_BIN "' " + args, &out);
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

TEST_F(EditorRun, UndecidedWithATinyBudget) {
  std::vector<std::string> t = edit("wait 2\n", "--budget 5 '" ZIBO_SOURCE_DIR "/assets/levels/normal/zibo-020.txt'");
  EXPECT_TRUE(has(t, "verdict UNDECIDED"));
}

class PackRun : public EditorRun {
 protected:
  void level(const std::string &name, const std::string &row, const std::string &sol) {
    std::string src = "title: " + name + "\ngrid:\n" + row + "\n";
    for (int y = 2; y <= LV_H; y++) src += "....................\n";
    std::ofstream(dir + "/pack/" + name + ".txt") << src + "solution: " + sol + "\n";
  }
  int pack(std::string *out) {
    return run_command("'" ZIBO_EDIT_BIN "' --pack '" + dir + "/pack' '" + dir + "/maps.ksa'", out);
  }
};

TEST_F(PackRun, GamePlaysThePackThenTheShippedLevels) {
  ASSERT_EQ(system(("mkdir -p '" + dir + "/pack' '" + dir + "/game/data'").c_str()), 0);
  level("a-first", "S111#...............", "");  // no route written: the search finds one
  level("b-second", "#1111S..............", "LLLLL");
  std::string out;
  ASSERT_EQ(pack(&out), 0) << out;
  // 80 entries; the pack's two first, the rest the shipped records.
  ASSERT_EQ(run_command("'" ZIBO_BUILD_DIR "/ksatool' list '" + dir + "/maps.ksa' | wc -l", &out), 0);
  EXPECT_EQ(out, "80\n");
  std::string g = dir + "/game";
  for (const char *a : {"gfx", "sfx"})
    ASSERT_EQ(symlink((std::string(ZIBO_BUILD_DIR) + "/data/" + a + ".ksa").c_str(), (g + "/data/" + a + ".ksa").c_str()), 0);
  ASSERT_EQ(rename((dir + "/maps.ksa").c_str(), (g + "/data/maps.ksa").c_str()), 0);
  std::string s = "wait 89\nkey return\nwait 1\nkey up\nwait 1\n";  // intro and credits skipped
  s += "key return\nwait 1\nkey return\nwait 1\n";                    // RUN ZIBO, level 1 starts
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
  // Level 3 is the shipped one: its tile count is the published 12.
  std::vector<std::string> third = trace_events(g + "/trace.txt", "level 3 ");
  ASSERT_FALSE(third.empty());
  EXPECT_NE(third[0].find(" tiles 12 "), std::string::npos) << third[0];
}

TEST_F(PackRun, RefusesAnUnwinnableOrBrokenLevel) {
  ASSERT_EQ(system(("mkdir -p '" + dir + "/pack'").c_str()), 0);
  std::string out;
  EXPECT_EQ(pack(&out), 1);  // no sources
  level("a", "S111#...............", "RRRR");
  level("b", "S12.................", "");
  EXPECT_EQ(pack(&out), 1);
  EXPECT_NE(out.find("b.txt: cannot be won"), std::string::npos) << out;
  EXPECT_TRUE(read_text(dir + "/maps.ksa").empty());
  std::ofstream(dir + "/pack/b.txt") << "title: b\n";
  EXPECT_EQ(pack(&out), 1);
  EXPECT_NE(out.find("no grid"), std::string::npos) << out;
  remove((dir + "/pack/b.txt").c_str());
  EXPECT_EQ(pack(&out), 0) << out;
}

}  // namespace
