// Script mode: parsing, the timing of scripted input, the trace, and whole scripted runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "core/main.h"
#include "platform/plat.h"
#include "system/control.h"
#include "test_util.h"

namespace {

// Fixture for scripted input: it starts dummy video and default controls. TearDown clears the
// script, SDL's key-state array and any queued events, so no held key or event carries into the
// next test.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_dummy_video();
    resetdefault_controls();
    quit_zibo = 0;
  }
  void TearDown() override {
    plat_reset();
    memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    quit_zibo = 0;
  }
  // Fails the test if the script does not parse, showing the parser's message.
  void load(const char *text) {
    char err[128];
    ASSERT_EQ(plat_load_script(text, err, sizeof err), 0) << err;
  }
  // Returns only the controls newly pressed this frame; get_controls gives the state currently
  // held.
  static uint32_t poll() { return check_controls(nullptr, nullptr, 0, 0, nullptr); }
};

// plat_load_script returns 0 for a good script, otherwise the 1-based number of the first bad
// line, with a message in err. Comments and blank lines count toward that number. A trailing "#"
// comment and two-word key names are accepted.
TEST_F(ScriptTest, BadLinesAreReportedWithTheirNumber) {
  struct {
    const char *text;
    int line;
  } cases[] = {
      {"wait 1\nkey return\n", 0},
      {"# comment\n\nwait x\n", 3},
      {"key nosuchkey\n", 1},
      {"wait 2\nclick 10\n", 2},
      {"hat sideways\n", 1},
      {"axis 0 40000\n", 1},
      {"jump\n", 1},
      {"shot\n", 1},
      {"wait -1\n", 1},
      {"  key left shift  # held\n", 0},
      {"button 300\n", 1},
      {"quit now\n", 1},
  };
  for (auto c : cases) {
    char err[128] = "";
    EXPECT_EQ(plat_load_script(c.text, err, sizeof err), c.line) << c.text;
    if (c.line) {
      EXPECT_STRNE(err, "");
    }
  }
}

TEST_F(ScriptTest, KeyNamesMatchSdl) {
  // Every key name a script may use must be SDL's own spelling of that key.
  for (int sym = 1; sym < SDLK_LAST; sym++) {
    const char *name = SDL_GetKeyName((SDLKey)sym);
    if (strcmp(name, "unknown key") == 0) continue;
    int back = plat_key_from_name(name);
    if (back >= 0) {
      EXPECT_EQ(back, sym) << name;
    }
  }
  const char *common[] = {"up",     "down",  "left",       "right",       "return", "backspace",
                          "delete", "space", "left shift", "right shift", "a",      "z",
                          "0",      "9",     "d",          "x",           "escape"};
  for (const char *n : common) {
    int sym = plat_key_from_name(n);
    ASSERT_GE(sym, 0) << n;
    EXPECT_STREQ(SDL_GetKeyName((SDLKey)sym), n);
  }
  // Names are matched as SDL spells them, so the capital "A" is rejected.
  EXPECT_EQ(plat_key_from_name("A"), -1);
}

TEST_F(ScriptTest, KeyPressLastsOnePollAndWaitsCountFrames) {
  load("key return\nwait 3\nkey up\nhold right\nwait 2\nrelease right\n");
  EXPECT_EQ(poll(), (uint32_t)CTRL_ACTION);  // frame 1: the press
  EXPECT_EQ(get_controls(), (uint32_t)CTRL_ACTION);
  EXPECT_EQ(poll(), 0u);  // frame 2: released
  EXPECT_EQ(get_controls(), 0u);
  EXPECT_EQ(poll(), 0u);                                // frame 3: the wait's last frame
  EXPECT_EQ(poll(), (uint32_t)(CTRL_UP | CTRL_RIGHT));  // frame 4
  EXPECT_EQ(get_controls(), 0u);                        // up (pressed this frame) and right held: the diagonal rule
  EXPECT_EQ(poll(), 0u);
  EXPECT_EQ(get_controls(), (uint32_t)CTRL_RIGHT);  // still held
  EXPECT_EQ(poll(), 0u);                            // frame 6: released
  EXPECT_EQ(get_controls(), 0u);
  EXPECT_EQ(quit_zibo, 0);
  // The seventh poll finds the script used up, reports CTRL_QUIT and sets quit_zibo.
  EXPECT_EQ(poll(), (uint32_t)CTRL_QUIT);  // the script has run out
  EXPECT_EQ(quit_zibo, 1);
  EXPECT_EQ(plat_frame(), 7u);
}

TEST_F(ScriptTest, VirtualClockOnlyMovesWithDelays) {
  // The virtual clock starts at 0 and moves only by plat_delay: 34 + 66 = 100.
  load("wait 5\n");
  EXPECT_EQ(plat_ticks(), 0u);
  plat_delay(34);
  plat_delay(66);
  EXPECT_EQ(plat_ticks(), 100u);
  EXPECT_EQ(plat_seed(), 1u);
}

TEST_F(ScriptTest, PointerAndJoystickEvents) {
  load("click 100 130\nbutton 0\nhat down\naxis 0 -32000\n");
  int32_t x = -1, y = -1;
  // All four events arrive in one poll and their bits combine. The click gives the position, the
  // hat gives down and the negative axis 0 value gives left. Button 0 is recorded in last_button.
  uint32_t bits = check_controls(&x, &y, 0, 0, nullptr);
  EXPECT_EQ(bits, (uint32_t)(CTRL_ACTION | CTRL_DOWN | CTRL_LEFT));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 130);
  EXPECT_EQ(last_button, 0);
}

TEST(ScriptRun, MalformedScriptExitsTwoBeforeAnythingStarts) {
  std::string dir = make_game_dir();
  std::ofstream(dir + "/bad.txt") << "wait 1\nfly away\n";
  std::string out;
  // A parse failure exits with code 2 and names the bad line.
  EXPECT_EQ(run_game(dir, "ZIBO_SCRIPT=bad.txt", "", &out), 2);
  EXPECT_NE(out.find("script line 2: "), std::string::npos) << out;
}

TEST(ScriptRun, MissingArchivesSayWhichAndFail) {
  std::string dir = make_temp_dir(false);
  std::ofstream(dir + "/s.txt") << "wait 1\n";
  std::string out;
  // Without the data archives the run exits with 1 and names the missing gfx archive.
  EXPECT_EQ(run_game(dir, "ZIBO_SCRIPT=s.txt", "", &out), 1);
  EXPECT_NE(out.find("./data/gfx.ksa"), std::string::npos) << out;
}

TEST(ScriptRun, ScriptedRunEndsThroughShutdownAndTraces) {
  std::string dir = make_game_dir();
  std::ofstream(dir + "/s.txt") << "wait 3\nshot frame.bmp\nkey return\nwait 2\n";
  // The shot writes a 320x240 BMP, and the trace records the shutdown's " quit" step.
  EXPECT_EQ(run_game(dir, "ZIBO_SCRIPT=s.txt ZIBO_TRACE=trace.txt"), 0);
  std::string trace = read_text(dir + "/trace.txt");
  // The run ends through the normal shutdown, whose first step is traced.
  EXPECT_NE(trace.find(" quit\n"), std::string::npos) << trace;
  SDL_Surface *shot = SDL_LoadBMP((dir + "/frame.bmp").c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 240);
  SDL_FreeSurface(shot);
}

}  // namespace
