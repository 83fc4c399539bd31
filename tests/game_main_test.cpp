// The built game in script mode: the outer game loop from the menu through won, lost and
// restarted levels to the continue prompt, and the command line.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "test_util.h"

namespace {

// Up to the main menu: the intro ends by itself, ACTION ends the credits.
const char *TO_MENU = "wait 196\nkey return\nwait 20\n";

// Trace lines without their frame numbers, leaving out sound and music lines unless asked.
std::vector<std::string> trace_lines(const std::string &path, bool with_music) {
  std::vector<std::string> out;
  for (const TraceLine &l : read_trace(path)) {
    const std::string &text = l.text;
    if (text.rfind("sfx ", 0) == 0) continue;
    if (!with_music && text.rfind("music ", 0) == 0) continue;
    out.push_back(text);
  }
  return out;
}

struct GameRun {
  std::string dir;
  int status = -1;
  std::string output;
};

// Runs the game on the script in a fresh folder beside the build's data; a highscore
// table of 99999s keeps the name entry out of the way.
void run_script(GameRun &r, const std::string &script, const std::string &args = "", const std::string &cfg = "") {
  r.dir = make_game_dir();
  if (!cfg.empty()) std::ofstream(r.dir + "/zibo.cfg") << cfg;
  std::vector<unsigned char> hi(66, 0);
  for (int k = 0; k < 6; k++) {
    hi[4 * k] = 0x9f;  // 99999 = 0x0001869f
    hi[4 * k + 1] = 0x86;
    hi[4 * k + 2] = 0x01;
    memcpy(&hi[24 + 7 * k], "ROBOT", 5);
  }
  write_bytes(r.dir + "/zibo.hi", hi);
  std::ofstream(r.dir + "/script.txt") << script;
  r.status = run_game(r.dir, "ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt", args, &r.output);
}

std::string moves(const std::string &m) {
  std::string s;
  for (char c : m)
    s += std::string("key ") + (c == 'R' ? "right" : c == 'L' ? "left" : c == 'U' ? "up" : "down") + "\nwait 6\n";
  return s;
}

// Index of the first line at or after `from` equal to want, or -1.
int find_from(const std::vector<std::string> &lines, const std::string &want, int from) {
  for (int i = from; i < (int)lines.size(); i++)
    if (lines[i] == want) return i;
  return -1;
}

TEST(GameMain, OuterLoopWinFallRestartAndContinue) {
  std::string s = TO_MENU;
  s += "key return\nwait 3\n";                          // RUN ZIBO
  s += "key return\nwait 2\n" + moves("RRRRRRRRRRRR");  // level 1, won
  s += "wait 3\nkey return\nwait 3\n";                  // confirm "won"
  s += "key return\nwait 2\nkey down\nwait 10\n";       // level 2: walk off the start, fall
  s += "key return\nwait 3\n";
  s += "key return\nwait 2\nkey d\nwait 2\nkey right\nwait 2\nkey return\nwait 3\n";  // pause: RESTART
  for (int i = 0; i < 2; i++) s += "key return\nwait 2\nkey down\nwait 10\nkey return\nwait 3\n";
  s += "key return\nwait 3\n";  // the continue prompt: YES
  s += "wait 5\n";
  GameRun r;
  run_script(r, s);
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> t = trace_lines(r.dir + "/trace.txt", true);
  int score = 0;
  int i = find_from(t, "level 1 lives 3 score 0 tiles 11 time 20", 0);
  ASSERT_GE(i, 0) << read_text(r.dir + "/trace.txt");
  EXPECT_EQ(t[i - 1], music_text(MUS_GAME1, -1));
  EXPECT_EQ(t[i + 2], "screen sequence 5");
  ASSERT_EQ(sscanf(t[i + 3].c_str(), "won 1 lives 4 score %d", &score), 1) << t[i + 3];
  EXPECT_GT(score, 111);  // 11 tiles and the time bonus
  const std::string sc = std::to_string(score);
  std::vector<std::string> want = {
      "level 2 lives 4 score " + sc + " tiles 8 time 20",  // same track as level 1: no music line
      "screen sequence 4",
      "screen sequence 3",
      "fall 2 lives 3 score " + sc,
      "level 2 lives 3 score " + sc + " tiles 8 time 20",
      "screen sequence 4",
      "screen pause",
      "pause 2",
      "level 2 lives 2 score " + sc + " tiles 8 time 20",
      "screen sequence 4",
      "screen sequence 3",
      "fall 2 lives 1 score " + sc,
      "level 2 lives 1 score " + sc + " tiles 8 time 20",
      "screen sequence 4",
      "screen sequence 3",
      "screen sequence 6",
      "fall 2 lives 0 score " + sc,
      music_text(MUS_MENU, -1),   // the menu track starts, the menu itself is skipped
      music_text(MUS_GAME1, -1),  // and the level's track restarts for the new game
      "level 2 lives 3 score 0 tiles 8 time 20",
  };
  int at = i + 4;
  for (const std::string &w : want) {
    ASSERT_LT(at, (int)t.size()) << "missing: " << w;
    EXPECT_EQ(t[at], w);
    at++;
  }
}

TEST(GameMain, LeavingFromThePauseMenuEndsTheGame) {
  std::string s = TO_MENU;
  s += "key return\nwait 3\nkey return\nwait 2\n";
  s += "key d\nwait 2\nkey right\nwait 2\nkey right\nwait 2\nkey return\nwait 10\n";  // MAIN MENU
  GameRun r;
  run_script(r, s);
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> t = trace_lines(r.dir + "/trace.txt", false);
  int i = find_from(t, "pause 3", 0);
  ASSERT_GE(i, 0) << read_text(r.dir + "/trace.txt");
  ASSERT_LT(i + 1, (int)t.size());
  EXPECT_EQ(t[i + 1], "screen menu");
  EXPECT_EQ(t.back(), "quit");
}

// "Main menu" chosen in the very frame in which the robot arrives on an empty cell: the
// frame still ends in a fall, which takes the lives below 0. That is a lost game too; it
// must not go on to another level with negative lives.
TEST(GameMain, FallAfterLeavingInTheSameFrameEndsTheGame) {
  std::string s = TO_MENU;
  s += "key return\nwait 3\nkey return\nwait 2\n";
  s += "key down\nwait 5\nkey d\n";                                   // pause in the arrival frame
  s += "wait 1\nkey right\nwait 1\nkey right\nwait 1\nkey return\n";  // MAIN MENU
  s += "wait 3\nkey return\nwait 3\nkey down\nwait 2\nkey return\n";  // fall screen, prompt: NO
  s += "wait 10\n";
  GameRun r;
  run_script(r, s);
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> t = trace_lines(r.dir + "/trace.txt", true);
  int i = find_from(t, "pause 3", 0);
  ASSERT_GE(i, 0) << read_text(r.dir + "/trace.txt");
  std::vector<std::string> want = {"screen sequence 3", "screen sequence 6", "fall 1 lives -1 score 0",
                                   music_text(MUS_MENU, -1), "screen menu"};
  for (size_t k = 0; k < want.size(); k++) {
    ASSERT_LT(i + 1 + k, t.size());
    EXPECT_EQ(t[i + 1 + k], want[k]);
  }
}

struct ArgCase {
  const char *args;
  bool debug;
  int zoom;
};

TEST(GameMain, OnlyTheFirstArgumentIsAnOption) {
  const ArgCase cases[] = {
      {"-zoom 2 -debug", false, 2}, {"-debug -zoom 2", true, 0}, {"-zoom", false, 0},
      {"-zoom x", false, 0},        {"foo -debug", false, 0},
  };
  for (const ArgCase &c : cases) {
    SCOPED_TRACE(c.args);
    GameRun r;
    run_script(r, std::string(TO_MENU) + "key return\nwait 5\n", c.args);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> t = trace_lines(r.dir + "/trace.txt", false);
    EXPECT_EQ(find_from(t, "screen select", 0) >= 0, c.debug);
    std::string cfg = read_text(r.dir + "/zibo.cfg");
    int mode = -1;
    size_t p = cfg.find("gfxmode=");
    ASSERT_NE(p, std::string::npos) << cfg;
    sscanf(cfg.c_str() + p, "gfxmode=%d", &mode);
    EXPECT_EQ(mode / 8, c.zoom);
  }
}

// The screen mode of the last run comes back; a -zoom given now changes the filter only.
TEST(GameMain, ScreenModeOfTheLastRunComesBack) {
  const struct {
    const char *args;
    int mode;
  } cases[] = {{"", 11}, {"-zoom 4", 35}, {"-zoom 0", 3}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.args);
    GameRun r;
    run_script(r, std::string(TO_MENU) + "key return\nwait 5\n", c.args, "gfxmode=11\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string cfg = read_text(r.dir + "/zibo.cfg");
    size_t p = cfg.find("gfxmode=");
    ASSERT_NE(p, std::string::npos) << cfg;
    EXPECT_EQ(atoi(cfg.c_str() + p + 8), c.mode);
  }
}

TEST(GameMain, MissingArchivesAreReported) {
  GameRun r;
  r.dir = make_temp_dir(false);
  EXPECT_EQ(run_game(r.dir, "ZIBO_SCRIPT=/dev/null", "", &r.output), 1);
  EXPECT_NE(r.output.find("./data/gfx.ksa"), std::string::npos) << r.output;
}

// One archive missing at a time: pictures or levels stop the game with a line naming the
// archive; without sounds it names it once and plays on.
TEST(GameMain, EachMissingArchiveIsNamed) {
  const struct {
    const char *missing;
    int status;
  } cases[] = {{"maps", 1}, {"sfx", 0}, {"gfx", 1}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.missing);
    GameRun r;
    r.dir = make_temp_dir(false);
    ASSERT_EQ(system(("mkdir '" + r.dir + "/data'").c_str()), 0);
    for (const char *a : {"gfx", "sfx", "maps"}) {
      if (strcmp(a, c.missing) == 0) continue;
      std::string link = "ln -s '" + build_dir() + "/data/" + a + ".ksa' '" + r.dir + "/data/'";
      ASSERT_EQ(system(link.c_str()), 0);
    }
    // Without the jingle the intro waits for a key, so each screen gets one.
    std::ofstream(r.dir + "/script.txt") << "wait 100\nkey return\nwait 20\nkey return\nwait 20\nkey return\nwait 30\n";
    EXPECT_EQ(run_game(r.dir, "ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt", "", &r.output), c.status);
    std::string name = std::string("./data/") + c.missing + ".ksa";
    size_t at = r.output.find(name);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(name, at + 1), std::string::npos) << r.output;
    if (c.status == 0) {
      // The silent game still reaches a level.
      std::vector<std::string> t = trace_lines(r.dir + "/trace.txt", false);
      bool played = false;
      for (const std::string &l : t) played |= l.rfind("level 1 ", 0) == 0;
      EXPECT_TRUE(played);
    }
  }
}

}  // namespace
