// End-to-end runs of the built game in script mode, checked through the trace and the
// files it writes: intro, credits, menu, password screen, a whole game, highscores.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fpshelper.h"
#include "core/map_data.h"
#include "platform/plat.h"
#include "test_util.h"

namespace {

using Line = TraceLine;

class E2ETest : public ::testing::Test {
 protected:
  std::string dir;
  std::vector<Line> lines;

  void SetUp() override { dir = make_game_dir(); }

  void write_file(const std::string &name, const std::string &text) { std::ofstream(dir + "/" + name) << text; }

  // Runs the game on script; fills `lines` from the trace. Returns the exit status.
  int run(const std::string &script) {
    write_file("script.txt", script);
    remove((dir + "/trace.txt").c_str());  // the game appends to it
    std::string out;
    int rc = run_game(dir, "ZIBO_SCRIPT=script.txt ZIBO_TRACE=trace.txt", "", &out);
    lines = read_trace(dir + "/trace.txt");
    EXPECT_EQ(rc, 0) << out;
    return rc;
  }

  // Trace texts without the sound lines.
  std::vector<std::string> story() const {
    std::vector<std::string> out;
    for (const Line &l : lines)
      if (l.text.compare(0, 4, "sfx ") != 0 && l.text.compare(0, 6, "music ") != 0) out.push_back(l.text);
    return out;
  }

  std::vector<std::string> starting(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const Line &l : lines)
      if (l.text.compare(0, prefix.size(), prefix) == 0) out.push_back(l.text);
    return out;
  }

  long frame_of(const std::string &text) const {
    for (const Line &l : lines)
      if (l.text == text) return l.frame;
    return -1;
  }
};

// The logo arrives at poll 82 with the shipped pictures; these scripts end the intro at 90
// and skip the credits at 91, so the menu polls from 92 on.
const char *TO_MENU =
    "wait 89\nkey return\n"  // 90: intro done
    "wait 1\nkey up\n"       // 91: credits skipped
    "wait 1\n";

std::string type(const std::string &word) {
  std::string s;
  for (char c : word) s += std::string("key ") + (char)tolower((unsigned char)c) + "\nwait 1\n";
  return s;
}

bool starts_with(const std::string &s, const std::string &p) { return s.compare(0, p.size(), p) == 0; }

TEST_F(E2ETest, WholeGameFromIntroToHighscoreAndExit) {
  std::string s = TO_MENU;
  s += "key return\nwait 1\n";                          // 92: RUN ZIBO
  s += "key return\nwait 1\n";                          // 93: level 1 start sequence
  s += "hold right\nwait 67\nrelease right\nwait 5\n";  // 94-165: twelve steps, level won
  s += "key return\nwait 1\n";                          // 166: level won sequence
  for (int k = 0; k < 4; k++)                           // level 2: step off the edge, four lives
    s += "key return\nwait 1\nkey up\nwait 6\nkey return\nwait 1\n";
  s += "key down\nwait 1\nkey return\nwait 1\n";  // 199-200: continue? NO
  s += type("ace") + "key return\nwait 1\n";      // 201-204: name entry
  s += "key left\nwait 1\n";                      // 205: closes the highscore table
  s += "key up\nwait 1\nkey return\nwait 5\n";    // 206-207: EXIT
  run(s);

  std::vector<std::string> st = story();
  std::vector<std::string> want_prefix = {"screen intro",
                                          "screen credits",
                                          "screen menu",
                                          "level 1 lives 3 score 0 ",
                                          "screen sequence",
                                          "screen sequence",
                                          "won 1 lives 4 score ",
                                          "level 2 lives 4 score ",
                                          "screen sequence",
                                          "screen sequence",
                                          "fall 2 lives 3 score ",
                                          "level 2 lives 3 ",
                                          "screen sequence",
                                          "screen sequence",
                                          "fall 2 lives 2 ",
                                          "level 2 lives 2 ",
                                          "screen sequence",
                                          "screen sequence",
                                          "fall 2 lives 1 ",
                                          "level 2 lives 1 ",
                                          "screen sequence",
                                          "screen sequence",
                                          "screen sequence",
                                          "fall 2 lives 0 ",
                                          "screen entry",
                                          "highscore ",
                                          "screen menu",
                                          "screen highscores",
                                          "quit"};
  ASSERT_EQ(st.size(), want_prefix.size()) << ::testing::PrintToString(st);
  for (size_t k = 0; k < st.size(); k++) EXPECT_TRUE(starts_with(st[k], want_prefix[k])) << k << ": " << st[k];

  // The score of level 1 went through the game unchanged into the table.
  int won_score = 0, rank = 0, score = 0;
  char name[16] = "";
  ASSERT_EQ(sscanf(st[6].c_str(), "won 1 lives 4 score %d", &won_score), 1);
  ASSERT_EQ(sscanf(st[25].c_str(), "highscore %d %d %15s", &rank, &score, name), 3);
  EXPECT_GT(won_score, 100);
  EXPECT_EQ(score, won_score);
  EXPECT_STREQ(name, "ACE___");
  ASSERT_GE(rank, 1);
  ASSERT_LE(rank, 6);

  std::vector<unsigned char> hi = read_bytes(dir + "/zibo.hi");
  ASSERT_EQ(hi.size(), 66u);
  int32_t stored = 0;
  memcpy(&stored, &hi[4 * (rank - 1)], 4);
  EXPECT_EQ(stored, score);
  EXPECT_EQ(std::string((const char *)&hi[24 + 7 * (rank - 1)]), "ACE   ");
  // The level-2 password, shown at its start, is what CONTINUE will look up next time.
  std::ifstream cfg(dir + "/zibo.cfg");
  std::stringstream all;
  all << cfg.rdbuf();
  EXPECT_NE(all.str().find(std::string("last_pw=") + pw[1]), std::string::npos);
}

// The configuration file the game wrote on a first run, with its last_pw line replaced.
TEST_F(E2ETest, ContinueStartsAtTheStoredPassword) {
  run("wait 3\n");
  std::ifstream in(dir + "/zibo.cfg");
  std::string cfg, line;
  while (std::getline(in, line))
    if (!starts_with(line, "last_pw=")) cfg += line + "\n";
  ASSERT_NE(cfg.find("k_"), std::string::npos) << "bindings kept";

  struct {
    const char *stored;
    const char *level;
  } cases[] = {{pw[4], "level 5 lives 3 score 0 "}, {"AAAA", "level 1 lives 3 score 0 "}};
  for (auto c : cases) {
    write_file("zibo.cfg", cfg + "last_pw=" + c.stored + "\n");
    run(std::string(TO_MENU) + "key down\nwait 1\nkey return\nwait 3\n");
    std::vector<std::string> lv = starting("level ");
    ASSERT_FALSE(lv.empty()) << c.stored;
    EXPECT_TRUE(starts_with(lv[0], c.level)) << lv[0];
  }
}

TEST_F(E2ETest, PasswordVerdictsAndClassicMode) {
  // PASSWORD is selected from the menu; after each verdict the menu keeps it selected.
  std::string s = std::string(TO_MENU) + "key down\nwait 1\nkey down\nwait 1\n";
  const char *words[] = {pw[9], "KVEB", "PLOM", "TWIQ", "WOZN", "XXXX", "RUFD", pw[32], pw[31]};
  for (const char *w : words) s += "key return\nwait 1\n" + type(w) + "key return\nwait 1\n";
  s += "key up\nwait 1\nkey up\nwait 1\nkey return\nwait 1\nkey return\nwait 3\n";  // RUN ZIBO
  run(s);
  std::vector<std::string> want = {"verdict level 10", "verdict cheater",  "verdict cheater",
                                   "verdict cheater",  "verdict warp",     "verdict notvalid",
                                   "verdict classic",  "verdict notvalid", "verdict level 32"};
  EXPECT_EQ(starting("verdict "), want);
  EXPECT_EQ(starting("screen password").size(), 9u);
  // The classic word switched to the classic menu music at once.
  long classic = frame_of("verdict classic");
  bool music9 = false;
  for (const Line &l : lines) music9 |= l.frame == classic && l.text == music_text(MUS_CLASSIC_MENU, -1);
  EXPECT_TRUE(music9);
  // The game starts at classic level 32 with plain lives: the last word cancelled the cheats.
  std::vector<std::string> lv = starting("level ");
  ASSERT_FALSE(lv.empty());
  EXPECT_TRUE(starts_with(lv[0], "level 32 lives 3 score 0 ")) << lv[0];
}

TEST_F(E2ETest, HighscoreTableComesUpAfter30SecondsOfMenu) {
  // Frames of menu time until more than 30 s have passed, as the pacing counts them.
  char err[64];
  plat_load_script("", err, sizeof err);
  initFPS();
  long due = 0;
  while (plat_ticks() <= 30000) {
    controlFPS();
    due++;
  }
  plat_reset();

  run(std::string(TO_MENU) + "wait 1100\n");
  long menu_at = frame_of("screen menu");
  long table_at = frame_of("screen highscores");
  ASSERT_EQ(menu_at, 91);
  ASSERT_GT(table_at, 0);
  EXPECT_EQ(table_at - menu_at, due);
}

TEST_F(E2ETest, IntroSkipRules) {
  struct {
    const char *name, *script;
    long credits_at;  // -1: ends with the jingle, after the logo arrived
  } cases[] = {
      {"action while sliding does nothing", "wait 9\nkey return\nwait 40\nkey return\nwait 40\nkey return\nwait 3\n",
       90},
      {"pause key after arrival", "wait 84\nkey d\nwait 3\n", 85},
      {"action right at arrival", "wait 82\nkey return\nwait 3\n", 83},
      {"no input: the jingle's end", "wait 400\n", -1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    run(c.script);
    long credits = frame_of("screen credits");
    long jingle = frame_of(music_text(MUS_JINGLE, 1));
    EXPECT_EQ(jingle, 82);
    if (c.credits_at > 0) {
      EXPECT_EQ(credits, c.credits_at);
    } else {
      EXPECT_GT(credits, jingle + 30);
    }
  }
}

}  // namespace
