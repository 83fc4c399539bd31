// Settings and controls screens, driven by scripted input in-process, and one run of the
// real game showing that settings and bindings survive a restart.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/main.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "system/control.h"
#include "system/settings.h"
#include "system/sound.h"
#include "test_util.h"

namespace {

struct Snapshot {
  int32_t row, zoom, full, dbl, changed;
  bool operator==(const Snapshot &o) const {
    return row == o.row && zoom == o.zoom && full == o.full && dbl == o.dbl && changed == o.changed;
  }
};

std::vector<Snapshot> seen;  // settings state after each frame, recorded by the frame hook

void record_state(void) {
  Snapshot s = {settings_state.row, settings_state.zoom, settings_state.full_screen, settings_state.double_scale,
                settings_state.changed};
  if (seen.empty() || !(seen.back() == s)) seen.push_back(s);
}

class SettingsTest : public ::testing::Test {
 protected:
  std::string dir, trace_path;
  char old_cwd[1024];

  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    start_dummy_video();
    dir = make_temp_dir(true);
    trace_path = dir + "/trace.txt";
    plat_trace_to(trace_path.c_str());
    quit_zibo = 0;
    music_volume = 100;
    sound_volume = 80;
    resetdefault_controls();
    last_key = last_button = -1;
    seen.clear();
  }

  void TearDown() override {
    plat_trace_to(nullptr);
    plat_reset();
    memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    quit_zibo = 0;
    music_volume = 100;
    sound_volume = 80;
    resetdefault_controls();
    zoom = full_screen = double_scale = 0;
    init_screen();
    EXPECT_EQ(chdir(old_cwd), 0);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }

  // Runs a screen on a script; the script's end is a quit request.
  void run(void (*screen_fn)(void), const std::string &text) {
    char err[128] = "";
    ASSERT_EQ(plat_load_script(text.c_str(), err, sizeof err), 0) << err;
    plat_set_frame_hook(record_state);
    quit_zibo = 0;
    screen_fn();
  }

  // Trace texts (frame numbers dropped) that start with prefix.
  std::vector<std::string> events(const std::string &prefix) { return trace_events(trace_path, prefix); }
};

// Each key pressed in a poll of its own.
std::string keys(const std::string &name, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "key " + name + "\nwait 1\n";
  return s;
}

TEST_F(SettingsTest, VolumesWrap) {
  music_volume = 55;
  run(settings, keys("right", 5));
  EXPECT_EQ(music_volume, 0);  // 65, 75, 85, 95, then 0
  run(settings, keys("left", 1));
  EXPECT_EQ(music_volume, 100);
  run(settings, "key return\n");
  EXPECT_EQ(music_volume, 0);

  run(settings, "key down\nwait 1\n" + keys("left", 1));
  EXPECT_EQ(sound_volume, 70);
  EXPECT_EQ(events("sfx"), std::vector<std::string>{sfx_text(SFX_SELECT)});
}

// Keys that arrive in the same poll as a quit request are obeyed before the screen closes.
TEST_F(SettingsTest, KeysInTheQuitFrameAreObeyed) {
  run(settings, "key right\nquit\n");
  EXPECT_EQ(music_volume, 0);
  run(settings, "key return\nquit\n");
  EXPECT_EQ(music_volume, 10);
  run(settings, "key down\nwait 1\nkey left\nquit\n");
  EXPECT_EQ(sound_volume, 70);
  EXPECT_EQ(quit_zibo, 1);
}

TEST_F(SettingsTest, RowSelectionWraps) {
  run(settings, "key up\n");
  EXPECT_EQ(settings_state.row, 8);
  run(settings, keys("up", 1) + keys("down", 1));
  EXPECT_EQ(settings_state.row, 1);
  run(settings, "key up\nkey down\n");  // both in one frame cancel out
  EXPECT_EQ(settings_state.row, 1);
}

TEST_F(SettingsTest, ScreenModeStepsForward) {
  run(settings, keys("down", 3) + keys("right", 5));
  std::vector<Snapshot> want = {
      {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {4, 1, 0, 0, 1},
      {4, 1, 0, 1, 1}, {4, 1, 1, 0, 1}, {4, 1, 1, 1, 1}, {4, 0, 0, 0, 1},
  };
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(seen[i].row, want[i].row) << i;
    EXPECT_EQ(seen[i].zoom, want[i].zoom) << i;
    EXPECT_EQ(seen[i].full, want[i].full) << i;
    EXPECT_EQ(seen[i].dbl, want[i].dbl) << i;
    EXPECT_EQ(seen[i].changed, want[i].changed) << i;
  }
  EXPECT_STREQ(settings_row_text(8), "APPLY AND EXIT~");
}

TEST_F(SettingsTest, ScreenModeStepTable) {
  enum { U, S, SD, SF, SFD };
  const int32_t mode_full[5] = {0, 0, 0, 1, 1}, mode_dbl[5] = {0, 0, 1, 0, 1};
  struct {
    int from;
    const char *step;  // the script line that makes the step on row 4
    int to;
    int32_t zoom_after;
  } cases[] = {
      {U, "key right", S, 1},     {U, "key left", SFD, 1},  {U, "click 30 173", S, 1},    {S, "key left", U, 0},
      {S, "click 30 173", SF, 3}, {SD, "key left", S, 3},   {SD, "click 30 173", SFD, 3}, {SF, "key left", SD, 1},
      {SF, "click 30 173", U, 0}, {SFD, "key left", SF, 3}, {SFD, "click 30 173", U, 0},  {SFD, "key right", U, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.step) + " from mode " + std::to_string(c.from));
    zoom = c.from == U ? 0 : 3;
    full_screen = mode_full[c.from];
    double_scale = mode_dbl[c.from];
    // Row 4 is selected by the keys, the step is the next line. Clicks on an enlarged
    // display arrive at twice their screen position.
    std::string step = c.step;
    if (zoom && step.compare(0, 5, "click") == 0) step = "click 60 346";
    run(settings, keys("down", 3) + step + "\nwait 1\n");
    EXPECT_EQ(settings_state.zoom, c.zoom_after);
    EXPECT_EQ(settings_state.full_screen, mode_full[c.to]);
    EXPECT_EQ(settings_state.double_scale, mode_dbl[c.to]);
    EXPECT_EQ(settings_state.changed, 1);
    // Leaving applies the mode.
    EXPECT_EQ(zoom, c.zoom_after);
    EXPECT_EQ(full_screen, mode_full[c.to]);
    EXPECT_EQ(double_scale, mode_dbl[c.to]);
  }
}

TEST_F(SettingsTest, FilterRow) {
  // Unscaled: nothing changes, the row shows that there is no filter.
  run(settings, "click 30 185\nwait 1\nclick 30 185\nwait 1\nkey left\nwait 1\nkey right\nwait 1\n");
  EXPECT_EQ(settings_state.zoom, 0);
  EXPECT_EQ(settings_state.changed, 0);
  EXPECT_STREQ(settings_row_text(5), "SCALING SETTINGS:  NONE~");
  EXPECT_STREQ(settings_row_text(8), "EXIT TO MENU~");

  // Enlarged display with filter 2: right switches the running display to 3 at once, and
  // leaving without a mode change does not reopen the display.
  zoom = 2;
  init_screen();
  ASSERT_NE(fscreen, nullptr);
  SDL_Surface *shown = screen;
  shown->refcount++;  // keeps it alive, so a reopened display would show as a new pointer
  const std::string row5 = keys("down", 4);
  run(settings, row5 + "key right\nwait 1\n");
  EXPECT_EQ(zoom, 3);
  EXPECT_EQ(settings_state.changed, 0);
  EXPECT_EQ(screen, shown);
  SDL_FreeSurface(shown);
  EXPECT_STREQ(settings_row_text(5), "SCALING SETTINGS:  BILINEAR AA~");

  // Wrapping both ways; a click (at twice the row's position on the enlarged display)
  // changes only the local copy and marks the mode changed.
  zoom = 5;
  run(settings, row5 + "key right\nwait 1\n");
  EXPECT_EQ(zoom, 1);
  run(settings, row5 + "key left\nwait 1\n");
  EXPECT_EQ(zoom, 5);
  run(settings, row5 + "click 60 370\nwait 1\nquit\n");
  EXPECT_EQ(settings_state.zoom, 1);
  EXPECT_EQ(settings_state.changed, 1);
  EXPECT_EQ(zoom, 1);  // applied when leaving
}

TEST_F(SettingsTest, SoundCheckOrderAndMusicOnLeaving) {
  run(settings, keys("down", 5) + keys("return", 3) + keys("left", 4));
  std::vector<std::string> want = {music_text(MUS_GAME1, -1), music_text(MUS_GAME2, -1), music_text(MUS_GAME3, -1),
                                   music_text(MUS_GAME2, -1), music_text(MUS_GAME1, -1), music_text(MUS_MENU, -1),
                                   music_text(MUS_GAME8, -1), music_text(MUS_MENU, -1)};
  EXPECT_EQ(events("music"), want);
  EXPECT_EQ(settings_state.sound_index, 8);
}

TEST_F(SettingsTest, ResetToDefault) {
  music_volume = 30;
  sound_volume = 10;
  key_buttons[4] = 'p';
  joy_buttons[5] = 9;
  zoom = 4;
  double_scale = 1;
  init_screen();
  write_bytes("zibo.hi", std::vector<unsigned char>(66, 0));
  run(settings, keys("up", 2) + keys("return", 1));
  EXPECT_EQ(music_volume, 100);
  EXPECT_EQ(sound_volume, 80);
  EXPECT_EQ(key_buttons[4], SDLK_d);
  EXPECT_EQ(joy_buttons[5], DEFAULT_ACTION_BUTTON);
  EXPECT_EQ(zoom, 0);
  EXPECT_EQ(double_scale, 0);
  EXPECT_EQ(fscreen, nullptr);
  EXPECT_EQ(settings_state.zoom, 0);
  EXPECT_EQ(settings_state.double_scale, 0);
  EXPECT_NE(access("zibo.hi", F_OK), 0);
}

TEST_F(SettingsTest, ClicksAndLeaving) {
  // A click on the selected row acts like Action.
  run(settings, "click 30 140\n");
  EXPECT_EQ(music_volume, 0);
  // Action on row 3 opens the controls screen (a player may have no pointer), and so does
  // a second click on it.
  run(settings, "click 30 165\nwait 1\nkey return\nwait 1\n");
  EXPECT_EQ(events("screen controls").size(), 1u);
  run(settings, "click 30 165\nwait 1\nclick 30 165\nwait 1\nkey d\nwait 1\n");
  EXPECT_EQ(events("screen controls").size(), 2u);
  // The leave row is clickable down to its last pixel line; a second click leaves.
  run(settings, "click 30 231\nwait 1\nclick 30 225\nwait 1\n");
  EXPECT_EQ(quit_zibo, 0);
  EXPECT_EQ(events(music_text(MUS_MENU, -1)).size(), 4u);  // every way out starts music 0
  run(settings, "key d\n");
  EXPECT_EQ(quit_zibo, 0);
}

// The rows say what they hold: the display mode by its size, the filter or none, each
// control's key by name and its button by number (or a dash for none).
TEST_F(SettingsTest, RowTextsNameTheirSettings) {
  struct {
    int32_t zoom, full, dbl;
    const char *mode, *filter;
  } modes[] = {
      {0, 0, 0, "SCREEN SETTINGS:   320X240~", "SCALING SETTINGS:  NONE~"},
      {2, 0, 0, "SCREEN SETTINGS:   640X480~", "SCALING SETTINGS:  SCALE2X~"},
      {1, 0, 1, "SCREEN SETTINGS:   1280X960~", "SCALING SETTINGS:  SIMPLE~"},
      {5, 1, 0, "SCREEN SETTINGS:   FULL 640X480~", "SCALING SETTINGS:  BLUR~"},
      {4, 1, 1, "SCREEN SETTINGS:   FULL 1280X960~", "SCALING SETTINGS:  SCANLINE~"},
  };
  for (auto &m : modes) {
    settings_state.zoom = m.zoom;
    settings_state.full_screen = m.full;
    settings_state.double_scale = m.dbl;
    EXPECT_STREQ(settings_row_text(4), m.mode);
    EXPECT_STREQ(settings_row_text(5), m.filter);
  }
  EXPECT_STREQ(settings_row_text(3), "SET CONTROLS~");

  key_buttons[1] = SDLK_DOWN;
  joy_buttons[1] = -1;
  key_buttons[5] = SDLK_KP_ENTER;
  joy_buttons[5] = 12;
  EXPECT_STREQ(controls_row_text(2), "  DOWN: down         BTN -~");
  // a long key name is cut to its column, so the button stays in place
  std::string action = controls_row_text(6);
  EXPECT_EQ(action.substr(0, 8), "ACTION: ");
  EXPECT_EQ(action.substr(20), " BTN 12~");
  EXPECT_STREQ(controls_row_text(7), "");
}

TEST_F(SettingsTest, ControlsCapture) {
  // Action on row 2, then x: down is bound to x, its button untouched.
  run(controls, "key down\nwait 1\nkey return\nwait 2\nkey x\nwait 1\n");
  EXPECT_EQ(key_buttons[1], SDLK_x);
  EXPECT_EQ(joy_buttons[1], -1);
  EXPECT_EQ(controls_capturing, 0);

  // Action on row 4, then button 7. (Each run starts from the default keys, as the
  // runs before rebind the keys that drive the screen.)
  resetdefault_controls();
  run(controls, keys("down", 3) + "key return\nwait 2\nbutton 7\nwait 1\n");
  EXPECT_EQ(joy_buttons[3], 7);
  EXPECT_EQ(key_buttons[3], SDLK_RIGHT);

  // A key that is a control's own key is bound, not obeyed; a key and a button together
  // bind only the key.
  run(controls, "key return\nwait 2\nkey return\nwait 2\n");
  EXPECT_EQ(key_buttons[0], SDLK_RETURN);
  EXPECT_EQ(controls_row, 1);
  EXPECT_EQ(quit_zibo, 1);  // still on the screen when the script ran out
  resetdefault_controls();
  run(controls, "key return\nwait 2\nkey q\nbutton 4\nwait 1\n");
  EXPECT_EQ(key_buttons[0], SDLK_q);
  EXPECT_EQ(joy_buttons[0], -1);

  // The press that ends a capture with a click on another row selects that row.
  resetdefault_controls();
  run(controls, "key return\nwait 2\nkey z\nclick 80 161\nwait 1\n");
  EXPECT_EQ(key_buttons[0], SDLK_z);
  EXPECT_EQ(controls_row, 3);
}

TEST_F(SettingsTest, ControlsRowsAndLeaving) {
  run(controls, "key up\n");
  EXPECT_EQ(controls_row, 7);
  run(controls, keys("up", 1) + keys("down", 1));
  EXPECT_EQ(controls_row, 1);
  run(controls, keys("up", 1) + keys("return", 1));
  EXPECT_EQ(quit_zibo, 0);  // BACK TO SETTINGS left before the script ran out
  run(controls, "key d\n");
  EXPECT_EQ(quit_zibo, 0);

  // Below BACK TO SETTINGS nothing can be selected: neither the empty band (y 220 to 231)
  // nor its bottom edge (y 232). A capture afterwards still lands on a real control.
  int32_t spare_keys[2] = {key_buttons[6], key_buttons[7]};
  run(controls, "click 80 208\nwait 1\nclick 80 225\nwait 1\nclick 80 232\nwait 1\n");
  EXPECT_EQ(controls_row, 7);
  run(controls, "click 80 232\nwait 1\nclick 80 232\nwait 1\nkey return\nwait 2\nkey k\nwait 1\n");
  EXPECT_EQ(key_buttons[0], SDLK_k);
  EXPECT_EQ(key_buttons[6], spare_keys[0]);
  EXPECT_EQ(key_buttons[7], spare_keys[1]);
}

// The 5-6-5 pixel the last drawn frame shows at (x, y).
Uint16 shown(int x, int y) { return ((const Uint16 *)screen->pixels)[y * screen->pitch / 2 + x]; }
// Dark enough for the light small font to read on: every channel below a quarter.
bool dark(Uint16 p) { return (p >> 11) < 8 && ((p >> 5) & 63) < 16 && (p & 31) < 8; }

TEST_F(SettingsTest, RowsAndPromptStandOnDarkPlatesWhateverThePicture) {
  // The tests load no pictures, so the screen keeps what was on it: white stands in for
  // the busiest picture a theme could put behind the rows.
  struct Case {
    void (*screen_fn)(void);
    const char *script;
    int rows;
  };
  const Case cases[] = {
      {settings, "key down\nwait 1\n", 8}, {controls, "key down\nwait 1\nkey return\nwait 2\n", 7},  // ends capturing
  };
  for (const Case &c : cases) {
    plat_fill(screen, 0xFFFF);
    run(c.screen_fn, c.script);
    for (int row = 1; row <= c.rows; row++)
      for (int y = 136 + 12 * (row - 1) - 1; y < 136 + 12 * row - 2; y++)
        for (int x = 7; x < 313; x += 3) ASSERT_TRUE(dark(shown(x, y))) << "row " << row << " at " << x << "," << y;
    // the selected row (2) has its bar, the others share the plain ground
    EXPECT_NE(shown(160, 152), shown(160, 140));
    EXPECT_EQ(shown(160, 140), shown(160, 164));
  }
  // the capture prompt along the bottom edge has its own plate
  EXPECT_EQ(controls_capturing, 1);
  for (int y = 231; y < 240; y++)
    for (int x = 7; x < 313; x++) ASSERT_TRUE(dark(shown(x, y))) << x << "," << y;
}

// The real game: change the music volume and bind a key through the menu, quit, start
// again; the configuration file keeps both across the second run.
TEST(SettingsGame, SettingsAndBindingsSurviveARestart) {
  std::string dir = make_game_dir();
  std::string first =
      "wait 600\n"                                              // intro and credits run out
      "key down\nwait 1\nkey down\nwait 1\nkey down\nwait 1\n"  // menu row 4
      "key return\nwait 3\n" +                                  // settings
      keys("left", 9) +                                         // music volume 100 -> 10
      "click 30 165\nwait 1\nclick 30 165\nwait 3\n"            // controls
      "key return\nwait 2\nkey w\nwait 1\n"                     // up is w
      "quit\n";
  write_bytes(dir + "/s1.txt", std::vector<unsigned char>(first.begin(), first.end()));
  std::string env = "ZIBO_SCRIPT=s1.txt ZIBO_TRACE=t1.txt";
  ASSERT_EQ(run_game(dir, env), 0);
  std::vector<unsigned char> trace = read_bytes(dir + "/t1.txt");
  std::string t(trace.begin(), trace.end());
  EXPECT_NE(t.find(" screen settings\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" screen controls\n"), std::string::npos) << t;

  std::string second = "wait 10\nquit\n";
  write_bytes(dir + "/s2.txt", std::vector<unsigned char>(second.begin(), second.end()));
  ASSERT_EQ(run_game(dir, "ZIBO_SCRIPT=s2.txt"), 0);
  std::vector<unsigned char> cfg = read_bytes(dir + "/zibo.cfg");
  std::string c(cfg.begin(), cfg.end());
  EXPECT_NE(c.find("mus_volume=10\n"), std::string::npos) << c;
  EXPECT_NE(c.find("\nk_up=w\n"), std::string::npos) << c;
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
