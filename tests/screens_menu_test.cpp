// Main menu, scroll line and trigonometric tables.
#include <math.h>

#include "core/fpshelper.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "screens/menu.h"
#include "screens_fixture.h"

namespace {

using MenuTest = ScreensTest;

TEST(TrigTables, MatchTheRuleAndTheKnownEntries) {
  for (int i = 0; i < 512; i++) {
    EXPECT_EQ(tsin[i], (int32_t)(sin(2 * M_PI * i / 512) * 1024)) << i;
    EXPECT_EQ(tcos[i], (int32_t)(cos(2 * M_PI * i / 512) * 1024)) << i;
  }
  EXPECT_EQ(tsin[1], 12);
  EXPECT_EQ(tsin[128], 1024);
  EXPECT_EQ(tsin[256], 0);
  EXPECT_EQ(tsin[384], -1024);
  EXPECT_EQ(tsin[511], -12);
  EXPECT_EQ(tcos[1], 1023);
  EXPECT_EQ(tcos[9], 1017);
}

TEST(ScrollText, HasItsFixedForm) {
  std::string t = scrolltext;
  ASSERT_EQ(t.size(), 1169u);
  EXPECT_EQ(t.find_first_not_of(' '), 40u);
  EXPECT_EQ(t.find_first_not_of(" abcdefghijklmnopqrstuvwxyz0123456789,-."), 1168u);
  EXPECT_EQ(t.back(), '~');
  const std::string cheat = "oh there are cheat codes too";
  size_t at = t.find(cheat);
  ASSERT_NE(at, std::string::npos);
  // 45 blanks before, 34 after, then the last joke, 11 blanks and the end marker.
  EXPECT_EQ(t.substr(at - 46, 46), "." + std::string(45, ' '));
  size_t after = at + cheat.size();
  EXPECT_EQ(t.find_first_not_of(' ', after), after + 34);
  EXPECT_EQ(t.substr(1157), std::string(11, ' ') + "~");
  EXPECT_NE(t[1156], ' ');
}

TEST_F(MenuTest, ScrollLineBouncesAndRestartsAfterTheWholeText) {
  scrolltextpos = 0;
  scrollIndex = 0;
  bouncey = 224;
  for (int k = 1; k <= 130; k++) {
    put_scrolltext();
    EXPECT_EQ(bouncey, 223 + (tsin[(8 * k) % 512] >> 7)) << k;
    EXPECT_GE(bouncey, 215);
    EXPECT_LE(bouncey, 231);
  }
  scrolltextpos = 0;
  for (int k = 1; k < 9352; k++) put_scrolltext();
  EXPECT_EQ(scrolltextpos, 9351);
  put_scrolltext();
  EXPECT_EQ(scrolltextpos, 0);
}

// The backing strip stands behind the words only: the blank lead-in leaves the panel
// clear, and a word has the strip under it with 4 pixels to spare on either side.
TEST_F(MenuTest, ScrollBackingFollowsTheWords) {
  SDL_Surface *kept = tiles_back;
  tiles_back = make_surface(528, 12, 0x1234);
  struct Case {
    int pos;      // scrolltextpos before the call
    int x;        // a column on the line
    bool backed;  // strip under it
  };
  const Case cases[] = {
      {0, 160, false},  // the 40 blanks of the lead-in
      {0, 310, false},  //
      {8, 310, true},   // the first letter at x 312: the strip from x 308
      {8, 300, false},  //
      {320, 10, true},  // the first word at x 0
      {320, 36, true},  // one blank between words: the margins meet
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pos);
    plat_fill(screen, 0);
    scrolltextpos = c.pos;
    scrollIndex = 0;
    bouncey = 224;
    put_scrolltext();
    EXPECT_EQ(pixel_at(screen, c.x, 222) == 0x1234, c.backed) << "x " << c.x;
  }
  SDL_FreeSurface(tiles_back);
  tiles_back = kept;
  scrolltextpos = 0;
}

TEST_F(MenuTest, CheckLastPwFindsOnlyLevelsOfTheMode) {
  struct {
    int maxmap, level;  // level whose password is stored, 0 for "AAAA"
    int expect;
  } cases[] = {{48, 0, 7}, {48, 5, 5}, {48, 48, 48}, {32, 32, 32}, {32, 33, 7}, {32, 1, 1}};
  for (auto c : cases) {
    maxmap = c.maxmap;
    curr_map = 7;
    strcpy(last_pw, c.level ? pw[c.level - 1] : "AAAA");
    check_lastpw();
    EXPECT_EQ(curr_map, c.expect) << c.maxmap << " " << c.level;
  }
}

// Each script drives one call of menu; the run ends with a quit when it runs out.
TEST_F(MenuTest, NavigationAndActivation) {
  struct Case {
    const char *name, *script;
    int last_pw_level;  // 0: "AAAA"
    int quit, curr_map;
    unsigned frames;  // polls until menu returned, 0: not checked
  } cases[] = {
      {"run zibo", "key return\n", 0, 0, 1, 1},
      {"pause key activates too", "key d\n", 0, 0, 1, 1},
      {"up wraps to exit", "key up\nwait 1\nkey return\n", 0, 1, 1, 2},
      {"down wraps back to run",
       "key down\nwait 1\nkey down\nwait 1\nkey down\nwait 1\nkey down\nwait 1\n"
       "key down\nwait 1\nkey return\n",
       0, 0, 1, 6},
      {"continue with the default password", "key down\nwait 1\nkey return\n", 0, 0, 1, 2},
      {"continue with a stored password", "key down\nwait 1\nkey return\n", 12, 0, 12, 2},
      {"click selects only", "click 150 130\nwait 3\n", 12, 1, 1, 0},
      {"second click activates", "click 150 130\nwait 3\nclick 10 143\nwait 1\n", 12, 0, 12, 4},
      {"click below the band is ignored", "click 150 220\nwait 1\nkey return\n", 12, 0, 1, 2},
      {"click above the band is ignored", "click 150 99\nwait 1\nkey return\n", 12, 0, 1, 2},
      {"second click on exit ends the program", "click 150 200\nwait 1\nclick 150 219\nwait 5\n", 0, 1, 1, 2},
      {"password then run starts at its level",
       "key down\nwait 1\nkey down\nwait 1\nkey return\nwait 1\n"
       "key x\nwait 1\nkey x\nwait 1\nkey x\nwait 1\nkey x\nwait 1\nkey return\nwait 40\n"
       "key up\nwait 1\nkey up\nwait 1\nkey return\n",
       0, 0, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    quit_zibo = 0;
    curr_map = 1;
    strcpy(last_pw, c.last_pw_level ? pw[c.last_pw_level - 1] : "AAAA");
    script(c.script);
    menu();
    EXPECT_EQ(quit_zibo, c.quit);
    EXPECT_EQ(curr_map, c.curr_map);
    if (c.frames) {
      EXPECT_EQ(plat_frame(), c.frames);
    }
  }
}

TEST_F(MenuTest, RunStartsAtTheLevelAcceptedOnThePasswordScreen) {
  std::string word = pw[9];
  script("key down\nwait 1\nkey down\nwait 1\nkey return\nwait 1\n" + type(word) +
         "key return\nwait 40\nkey up\nwait 1\nkey up\nwait 1\nkey return\n");
  menu();
  EXPECT_EQ(quit_zibo, 0);
  EXPECT_EQ(curr_map, 10);
  EXPECT_EQ(events("verdict"), std::vector<std::string>{"verdict level 10"});
}

TEST_F(MenuTest, ThemesChangeOnlyOnRunZibo) {
  struct {
    const char *script;
    int expect;
  } cases[] = {
      {"key right\nwait 1\n", 1},
      {"key right\nwait 1\nkey right\nwait 1\n", 2},
      {"key right\nwait 1\nkey right\nwait 1\nkey right\nwait 1\n", 0},
      {"key left\nwait 1\n", 2},
      {"key left\nwait 1\nkey left\nwait 1\n", 1},
      {"key down\nwait 1\nkey left\nwait 1\nkey right\nwait 1\n", 0},
      {"key down\nwait 1\nhold up\nkey left\nwait 1\nrelease up\nwait 1\n", 2},  // lands on RUN ZIBO
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.script);
    gfx_scheme = 0;
    quit_zibo = 0;
    script(c.script);
    menu();
    EXPECT_EQ(gfx_scheme, c.expect);
  }
}

// Frames the pacing takes until more than ms milliseconds of virtual time have passed.
long frames_until(uint32_t ms) {
  char err[64];
  plat_load_script("", err, sizeof err);
  initFPS();
  long n = 0;
  while (plat_ticks() <= ms) {
    controlFPS();
    n++;
  }
  return n;
}

TEST_F(MenuTest, HighscoreInterludeEveryThirtySecondsOfMenuTime) {
  long due = frames_until(30000);
  // Presses keep coming, yet the table still shows after 30 s.
  std::string s;
  for (int k = 0; k < 150; k++) s += "wait 10\nkey down\n";
  s += "wait 5\nkey up\nwait 10\n";  // closes the table
  script(s);
  menu();
  long at = frame_of("screen highscores");
  ASSERT_GT(at, 0);
  EXPECT_EQ(at, due);
  EXPECT_EQ(events("screen highscores").size(), 1u);
}

TEST_F(MenuTest, NewHighscoreShowsTheTableBeforeTheFirstMenuFrame) {
  got_highscore = 3;
  script("wait 5\nkey up\nwait 3\n");
  menu();
  EXPECT_EQ(frame_of("screen highscores"), 0);
  EXPECT_EQ(got_highscore, 0);
  std::vector<std::string> screens = events("screen");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], "screen menu");
  EXPECT_EQ(screens[1], "screen highscores");
}

TEST_F(MenuTest, QuitRequestReturnsAtOnce) {
  script("");
  menu();
  EXPECT_EQ(quit_zibo, 1);
  EXPECT_EQ(plat_frame(), 1u);
}

}  // namespace
