// Pause menu, logo intro and credits scroll.
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/shade.h"
#include "screens/kestrowen.h"
#include "screens/opensourcescreen.h"
#include "screens/pause.h"
#include "screens_fixture.h"

namespace {

using PauseTest = ScreensTest;
using IntroTest = ScreensTest;
using CreditsTest = ScreensTest;

// pause_menu returns 1 to resume, 2 to restart and 3 for the main menu. With one life the left and
// right keys skip restart, but a click can still pick it. One click selects a row and a second
// click on the selected row returns it. A quit returns the current selection.
TEST_F(PauseTest, SelectionAndResult) {
  struct {
    const char *name;
    int lives;
    const char *script;
    int result, quit;
  } cases[] = {
      {"action resumes", 3, "key return\n", 1, 0},
      {"pause key resumes", 3, "key d\n", 1, 0},
      {"right offers restart", 3, "key right\nwait 1\nkey return\n", 2, 0},
      {"right twice to main menu", 2, "key right\nwait 1\nkey right\nwait 1\nkey return\n", 3, 0},
      {"left wraps to main menu", 3, "key left\nwait 1\nkey return\n", 3, 0},
      {"left from main menu to restart", 3, "key left\nwait 1\nkey left\nwait 1\nkey return\n", 2, 0},
      {"right skips restart with one life", 1, "key right\nwait 1\nkey return\n", 3, 0},
      {"left skips restart with one life", 1, "key left\nwait 1\nkey left\nwait 1\nkey return\n", 1, 0},
      {"a click selects restart even with one life", 1, "click 50 206\nwait 1\nclick 50 215\nwait 1\n", 2, 0},
      {"a click on the selection returns it", 3, "click 50 195\nwait 1\n", 1, 0},
      {"a click below the band is ignored", 3, "click 50 228\nwait 1\nkey right\nwait 1\nkey return\n", 2, 0},
      {"up and down are not used", 3, "key down\nwait 1\nkey up\nwait 1\nkey return\n", 1, 0},
      {"quit returns the selection", 3, "key right\nwait 1\n", 2, 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    quit_zibo = 0;
    Player.lives = c.lives;
    curr_map = 3;
    script(c.script);
    EXPECT_EQ(pause_menu(), c.result);
    EXPECT_EQ(quit_zibo, c.quit);
    std::vector<std::string> reported = events("pause");
    ASSERT_FALSE(reported.empty());
    // Every call reports its result as a "pause N" event.
    EXPECT_EQ(reported.back(), "pause " + std::to_string(c.result));
  }
}

// The password's plate, framed in the theme's rim 4 pixels or more clear of "PASSWORD:"
// (which ends at x 77), shows only when there is a password.
TEST_F(PauseTest, PasswordCornerIsFramedOnlyWhenThereIsAPassword) {
  // Level 1 has no password and level 2 has one. The pixel at x 83 is 6 pixels past the end of
  // "PASSWORD:" and must show the rim colour only for level 2.
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    curr_map = level;
    script("key return\n");
    pause_menu();
    EXPECT_EQ(pixel_at(screen, 83, 10) == (Uint16)plat_map_rgb(screen, THEME_RIM[0]), level == 2);
  }
}

// Every choice is listed beside the menu and the chosen one stands on the bar, wherever
// the left and right keys have moved it.
TEST_F(PauseTest, ChosenRowStandsOnTheBar) {
  // Rows are 12 pixels apart from y 197. The chosen row shows the bar colour and the others show
  // the well colour.
  const Uint16 bar = (Uint16)plat_map_rgb(screen, 0x1E2230), well = (Uint16)plat_map_rgb(screen, 0x0A0A12);
  struct {
    const char *script;
    int chosen;
  } cases[] = {{"key return\n", 1}, {"key right\nwait 1\nkey return\n", 2}, {"key left\nwait 1\nkey return\n", 3}};
  for (auto c : cases) {
    SCOPED_TRACE(c.chosen);
    Player.lives = 3;
    script(c.script);
    pause_menu();
    for (int row = 1; row <= 3; row++)  // right of the longest label, inside the row
      EXPECT_EQ(pixel_at(screen, 200, 197 + 12 * (row - 1)), row == c.chosen ? bar : well) << "row " << row;
  }
}

TEST_F(IntroTest, CannotBeSkippedBeforeTheLogoArrives) {
  // Without pictures the logo is 0 wide: it rests at x 160, 50 frames after x 360.
  script("wait 10\nkey return\nwait 30\nkey d\nwait 20\nkey return\nwait 30\n");
  start_screen();
  EXPECT_EQ(quit_zibo, 0);
  EXPECT_EQ(plat_frame(), 61u);
  EXPECT_EQ(frame_of("screen intro"), 0);
}

TEST_F(IntroTest, QuitWhileSliding) {
  // The quit on frame 6 ends the slide that same frame.
  script("wait 5\nquit\nwait 10\n");
  start_screen();
  EXPECT_EQ(quit_zibo, 1);
  EXPECT_EQ(plat_frame(), 6u);
}

TEST_F(CreditsTest, EndsOnItsOwnAfter369Frames) {
  // The 400-frame wait outlasts the scroll, so it ends by itself.
  script("wait 400\n");
  show_opensource();
  EXPECT_EQ(quit_zibo, 0);
  EXPECT_EQ(plat_frame(), 369u);
}

TEST_F(CreditsTest, OnlyUpActionAndPauseSkip) {
  struct {
    const char *key;
    unsigned frames;
  } cases[] = {{"up", 11}, {"return", 11}, {"d", 11}, {"down", 369}, {"left", 369}, {"right", 369}, {"x", 369}};
  for (auto c : cases) {
    script(std::string("wait 10\nkey ") + c.key + "\nwait 400\n");
    show_opensource();
    EXPECT_EQ(plat_frame(), c.frames) << c.key;
    EXPECT_EQ(quit_zibo, 0);
  }
  // A click does not skip the credits either.
  script("wait 10\nclick 100 100\nwait 400\n");
  show_opensource();
  EXPECT_EQ(plat_frame(), 369u);
}

TEST_F(CreditsTest, QuitEndsAfterThatFrame) {
  // The quit on frame 4 ends the credits after that frame.
  script("wait 3\nquit\nwait 20\n");
  show_opensource();
  EXPECT_EQ(quit_zibo, 1);
  EXPECT_EQ(plat_frame(), 4u);
}

}  // namespace
