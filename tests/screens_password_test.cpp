// Password screen verdicts and editing, and the -debug level chooser.
#include "core/map_data.h"
#include "screens/password.h"
#include "screens_fixture.h"

namespace {

using PasswordTest = ScreensTest;

// pw[n - 1] is the word for level n. Each word is typed, confirmed with Return, and given 3 frames
// for its verdict.
TEST_F(PasswordTest, EveryLevelPasswordSetsItsLevel) {
  for (int n = 1; n <= 48; n++) {
    curr_map = 1;
    script(type(pw[n - 1]) + "key return\nwait 3\n");
    enter_pw();
    EXPECT_EQ(curr_map, n);
    EXPECT_EQ(quit_zibo, 0);
  }
  // Each confirmed word produces exactly one verdict event, in level order.
  std::vector<std::string> verdicts = events("verdict");
  ASSERT_EQ(verdicts.size(), 48u);
  EXPECT_EQ(verdicts[0], "verdict level 1");
  EXPECT_EQ(verdicts[47], "verdict level 48");
}

// Each cheater word sets one bonus field: KVEB sets bonus_lives to 3, PLOM sets keep_lives to 1,
// and TWIQ sets bonus_time to 999. WOZN sets the warp flag, and RUFD switches to classic mode with
// 32 levels.
TEST_F(PasswordTest, SpecialWordsAndNotValid) {
  struct Case {
    const char *word, *verdict;
    PlayerRecord player;
    int classic, maxmap, warp;
  } cases[] = {
      {"KVEB", "verdict cheater", {0, 0, 0, 3, 0, 0}, 0, 48, 0},
      {"PLOM", "verdict cheater", {0, 0, 0, 0, 1, 0}, 0, 48, 0},
      {"TWIQ", "verdict cheater", {0, 0, 0, 0, 0, 999}, 0, 48, 0},
      {"WOZN", "verdict warp", {0, 0, 0, 0, 0, 0}, 0, 48, 1},
      {"AAAA", "verdict notvalid", {0, 0, 0, 0, 0, 0}, 0, 48, 0},
      {"ZIBO", "verdict notvalid", {0, 0, 0, 0, 0, 0}, 0, 48, 0},
      {"RUFD", "verdict classic", {0, 0, 0, 0, 0, 0}, 1, 32, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    // A word entered earlier is cancelled by every visit.
    Player = PlayerRecord{0, 0, 0, 3, 1, 999};
    curr_map = 5;
    classic_mode = 0;
    maxmap = 48;
    level_warp_activated = 0;
    // For "AAAA" nothing is typed: Return confirms the untouched buffer, which must judge as
    // notvalid.
    script((strcmp(c.word, "AAAA") ? type(c.word) : std::string()) + "key return\nwait 3\n");
    enter_pw();
    EXPECT_EQ(events("verdict").back(), c.verdict);
    EXPECT_EQ(Player.bonus_lives, c.player.bonus_lives);
    EXPECT_EQ(Player.keep_lives, c.player.keep_lives);
    EXPECT_EQ(Player.bonus_time, c.player.bonus_time);
    EXPECT_EQ(classic_mode, c.classic);
    EXPECT_EQ(maxmap, c.maxmap);
    EXPECT_EQ(level_warp_activated, c.warp);
    // Only the classic word moves curr_map, back to 1; every other word leaves it at 5.
    EXPECT_EQ(curr_map, c.classic ? 1 : 5);
  }
  // The classic word switches the music at once, looping.
  EXPECT_EQ(events("music"), std::vector<std::string>{music_text(MUS_CLASSIC_MENU, -1)});
}

TEST_F(PasswordTest, ClassicModeAcceptsOnlyTheFirst32) {
  classic_mode = 1;
  maxmap = 32;
  // With maxmap 32, level 32's word is accepted, while level 33's word is judged notvalid and
  // curr_map keeps 32.
  script(type(pw[31]) + "key return\nwait 3\n");
  enter_pw();
  EXPECT_EQ(curr_map, 32);
  script(type(pw[32]) + "key return\nwait 3\n");
  enter_pw();
  EXPECT_EQ(curr_map, 32);
  EXPECT_EQ(events("verdict").back(), "verdict notvalid");
}

TEST_F(PasswordTest, VerdictShowsOneSecondThenReturns) {
  // Return lands on frame 1 and the verdict holds for at least 1000 ms of virtual time without
  // another poll, so plat_frame stays at 1.
  script("key return\nwait 10\n");
  uint32_t before = plat_ticks();
  enter_pw();
  EXPECT_EQ(plat_frame(), 1u);
  EXPECT_GE(plat_ticks() - before, 1000u);
}

// Editing: the buffer is judged by the verdict of the word it ends up holding.
TEST_F(PasswordTest, EditingRules) {
  // The buffer holds four letters. Traces: "POLX", then backspace, then "M" gives PLOM. "XKVE", a
  // click on the first letter and backspace gives "KVE ", and B at the fourth gives KVEB. WO plus
  // up on the third A gives WOZ, then N gives WOZN. TWIP with down on P gives TWIQ. Holding down
  // from O steps twice, at frames 1 and 7, giving TWIQ. Re-clicking L gives M, for PLOM.
  struct {
    const char *name, *script, *verdict;
  } cases[] = {
      {"letters past the fourth are ignored",
       "key p\nwait 1\nkey l\nwait 1\nkey o\nwait 1\nkey m\nwait 1\n"
       "key z\nwait 1\nkey return\nwait 3\n",
       "verdict cheater"},
      {"delete at the end blanks the fourth letter",
       "key p\nwait 1\nkey l\nwait 1\nkey o\nwait 1\nkey x\nwait 1\n"
       "key backspace\nwait 1\nkey m\nwait 1\nkey return\nwait 3\n",
       "verdict cheater"},
      {"delete at 0 removes the first letter",
       "key x\nwait 1\nkey k\nwait 1\nkey v\nwait 1\nkey e\nwait 1\nclick 131 170\nwait 1\nkey backspace\nwait 1\n"
       "click 175 170\nwait 1\nkey b\nwait 1\nkey return\nwait 3\n",
       "verdict cheater"},
      {"a blank left by delete never matches",
       "key k\nwait 1\nkey v\nwait 1\nkey e\nwait 1\nkey b\nwait 1\n"
       "key backspace\nwait 1\nkey return\nwait 3\n",
       "verdict notvalid"},
      {"up turns A into Z",
       "key w\nwait 1\nkey o\nwait 1\nkey up\nwait 6\nclick 175 170\nwait 1\nkey n\nwait 1\n"
       "key return\nwait 3\n",
       "verdict warp"},
      {"down steps to the next letter",
       "key t\nwait 1\nkey w\nwait 1\nkey i\nwait 1\nkey p\nwait 1\n"
       "click 175 170\nwait 1\nkey down\nwait 1\nkey return\nwait 3\n",
       "verdict cheater"},
      {"held directions repeat every 6 frames",
       "key t\nwait 1\nkey w\nwait 1\nkey i\nwait 1\nkey o\nwait 1\n"
       "click 175 170\nwait 1\nhold down\nwait 7\nrelease down\nwait 1\n"
       "key return\nwait 3\n",
       "verdict cheater"},
      {"a re-click advances the letter",
       "key p\nwait 1\nkey l\nwait 1\nkey o\nwait 1\nkey l\nwait 1\n"
       "click 175 170\nwait 1\nclick 176 180\nwait 1\nkey return\nwait 3\n",
       "verdict cheater"},
      {"a click outside the box confirms",
       "key k\nwait 1\nkey v\nwait 1\nkey e\nwait 1\nkey b\nwait 1\n"
       "click 10 10\nwait 3\n",
       "verdict cheater"},
      {"up and down do nothing after the last letter",
       "key k\nwait 1\nkey v\nwait 1\nkey e\nwait 1\nkey b\nwait 1\n"
       "key up\nwait 6\nkey down\nwait 6\nkey return\nwait 3\n",
       "verdict cheater"},
  };
  // Every script confirms, so each run must add a verdict, and only the latest one is judged.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    script(c.script);
    enter_pw();
    std::vector<std::string> v = events("verdict");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back(), c.verdict);
  }
}

// The script runs out after one key, which is a quit. No verdict is shown, yet the visit still
// clears bonus_lives.
TEST_F(PasswordTest, QuitEndsWithoutVerdict) {
  Player.bonus_lives = 3;
  script("key k\nwait 1\n");
  enter_pw();
  EXPECT_EQ(quit_zibo, 1);
  EXPECT_TRUE(events("verdict").empty());
  EXPECT_EQ(Player.bonus_lives, 0);
}

// Up from maxmap wraps to 1 and down from 1 wraps to maxmap. A held direction steps once per
// frame, so 3 held frames take level 5 to 8.
TEST_F(PasswordTest, SelectLevelWrapsBothWays) {
  struct {
    int start, max;
    const char *script;
    int expect;
  } cases[] = {
      {48, 48, "key up\nwait 1\nkey return\n", 1},
      {1, 48, "key down\nwait 1\nkey return\n", 48},
      {32, 32, "key up\nwait 1\nkey return\n", 1},
      {5, 48, "hold up\nwait 3\nrelease up\nkey return\n", 8},
      {5, 48, "key return\n", 5},
  };
  for (auto c : cases) {
    curr_map = c.start;
    maxmap = c.max;
    script(c.script);
    select_level();
    EXPECT_EQ(curr_map, c.expect) << c.script;
    EXPECT_EQ(quit_zibo, 0);
  }
}

}  // namespace
