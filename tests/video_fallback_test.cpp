// Displays that refuse some modes: the game falls back to a mode that opens, keeping as
// much of the player's choice as the display allows, and never ends without saving.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/main.h"
#include "platform/gfx.h"
#include "platform/plat.h"
#include "system/control.h"
#include "system/settings.h"
#include "test_util.h"

namespace {
// Modes the test display offers, as {width, height, full screen}; null offers every mode.
struct Offer {
  int w, h, full;
};
const Offer *offers = nullptr;
const Offer PLAIN_ONLY[] = {{320, 240, 0}, {0, 0, 0}};
const Offer WINDOW_640_ONLY[] = {{640, 480, 0}, {0, 0, 0}};
const Offer NOTHING[] = {{0, 0, 0}};

bool offered(int w, int h, Uint32 flags) {
  if (!offers) return true;
  for (const Offer *o = offers; o->w; o++)
    if (o->w == w && o->h == h && o->full == ((flags & SDL_FULLSCREEN) != 0)) return true;
  return false;
}
}  // namespace

// Stands in for SDL's own mode switch in this test binary; passes every offered call through.
extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
  typedef SDL_Surface *(*SetMode)(int, int, int, Uint32);
  static SetMode real = (SetMode)dlsym(RTLD_NEXT, "SDL_SetVideoMode");
  if (!offered(width, height, flags)) {
    SDL_SetError("mode refused by the test display");
    return nullptr;
  }
  return real(width, height, bpp, flags);
}

namespace {

struct Display {
  int32_t zoom, full, dbl;
};

void set_display(Display d) {
  zoom = d.zoom;
  full_screen = d.full;
  double_scale = d.dbl;
}

class VideoFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    start_dummy_video();
    unsetenv("ZIBO_SCRIPT");
    plat_init();
    resetdefault_controls();
  }
  void TearDown() override {
    offers = nullptr;
    plat_shutdown();
    plat_reset();
    quit_zibo = 0;
    set_display({0, 0, 0});
    init_screen();
  }
};

// Each case opens a working mode, then asks for one the display refuses.
TEST_F(VideoFallback, RefusedModesFallBackToWhatOpens) {
  const struct {
    const char *what;
    const Offer *display;
    Display before, asked, after;
  } cases[] = {
      {"only 320 x 240: enlarged full screen", PLAIN_ONLY, {0, 0, 0}, {3, 1, 0}, {0, 0, 0}},
      {"only 320 x 240: enlarged double", PLAIN_ONLY, {0, 0, 0}, {2, 0, 1}, {0, 0, 0}},
      {"only 320 x 240: plain window", PLAIN_ONLY, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
      {"full screen refused: the window and its filter stay", WINDOW_640_ONLY, {2, 0, 0}, {3, 1, 0}, {3, 0, 0}},
      {"double refused: the mode that worked before", WINDOW_640_ONLY, {2, 0, 0}, {2, 0, 1}, {2, 0, 0}},
      {"full screen double refused: the window before", WINDOW_640_ONLY, {4, 0, 0}, {5, 1, 1}, {4, 0, 0}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    offers = c.display;
    set_display(c.before);
    ASSERT_EQ(init_screen(), 1);
    set_display(c.asked);
    ASSERT_EQ(init_screen(), 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(zoom, c.after.zoom);
    EXPECT_EQ(full_screen, c.after.full);
    EXPECT_EQ(double_scale, c.after.dbl);
    if (c.after.zoom) {
      ASSERT_NE(fscreen, nullptr);
      EXPECT_EQ(fscreen->w, 640);
    } else {
      EXPECT_EQ(fscreen, nullptr);
    }
    EXPECT_EQ(full_width, 640);
  }
}

// A display that offers nothing: init_screen reports it instead of ending the program,
// and presenting a frame is harmless.
TEST_F(VideoFallback, NoModeAtAllIsReported) {
  offers = NOTHING;
  set_display({2, 0, 0});
  EXPECT_EQ(init_screen(), 0);
  EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(fscreen, nullptr);
  EXPECT_EQ(GFX_Flip(screen), -1);
}

// After a fallback to the plain display, a step right on the mode row asks for the scaled
// mode again; the plain display steps also when full_screen was left set with zoom 0.
TEST_F(VideoFallback, ModeRowStepsAfterAFallback) {
  const struct {
    int32_t full;
    const char *step;
    int32_t zoom_after, full_after, dbl_after;
  } cases[] = {{-1, "key right", 1, 0, 0}, {1, "key right", 1, 0, 0}, {1, "key left", 1, 1, 1}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.step);
    offers = PLAIN_ONLY;
    set_display({3, 1, 1});
    init_screen();
    if (c.full >= 0) full_screen = c.full;
    std::string script = "key down\nwait 1\nkey down\nwait 1\nkey down\nwait 1\n" + std::string(c.step) + "\nwait 1\n";
    char err[128] = "";
    ASSERT_EQ(plat_load_script(script.c_str(), err, sizeof err), 0) << err;
    quit_zibo = 0;
    settings();
    quit_zibo = 0;
    EXPECT_EQ(settings_state.zoom, c.zoom_after);
    EXPECT_EQ(settings_state.full_screen, c.full_after);
    EXPECT_EQ(settings_state.double_scale, c.dbl_after);
    EXPECT_EQ(settings_state.changed, 1);
    plat_reset();
  }
}

// The built game on a display with only a 640 x 480 window.
struct ShimRun {
  std::string dir, output;
  int status = -1;
};

ShimRun run_on_display(const std::string &modes, const std::string &script, const std::string &args) {
  ShimRun r;
  r.dir = make_game_dir();
  write_bytes(r.dir + "/script.txt", std::vector<unsigned char>(script.begin(), script.end()));
  std::string shim = build_dir() + "/tests/displayshim/libzibo_displayshim.so";
  std::string env = "LD_PRELOAD='" + shim + "' ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:verify_asan_link_order=0\" " +
                    "ZIBO_DISPLAY_MODES='" + modes + "' ZIBO_SCRIPT=script.txt";
  r.status = run_game(r.dir, env, args, &r.output);
  return r;
}

// Settings changed, then a screen mode the display refuses: the game goes on in the mode
// that worked, and its shutdown saves the settings and the highscores.
TEST(VideoFallbackGame, RefusedModeFromSettingsKeepsTheSaves) {
  std::string script =
      "wait 600\n"                                              // intro and credits run out
      "key down\nwait 1\nkey down\nwait 1\nkey down\nwait 1\n"  // menu row 4
      "key return\nwait 3\n"                                    // settings
      "key left\nwait 1\n"                                      // music volume 100 -> 90
      "key down\nwait 1\nkey down\nwait 1\nkey down\nwait 1\n"  // screen mode row
      "key right\nwait 1\n"                                     // scaled double: 1280 x 960
      "key d\nwait 3\n"                                         // leave: the mode is applied
      "quit\n";
  ShimRun r = run_on_display("640x480", script, "-zoom 2");
  EXPECT_EQ(r.status, 0) << r.output;
  std::string cfg = read_text(r.dir + "/zibo.cfg");
  EXPECT_NE(cfg.find("mus_volume=90\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("gfxmode=17\n"), std::string::npos) << cfg;  // zoom 2 in a window
  EXPECT_EQ(read_bytes(r.dir + "/zibo.hi").size(), 66u);
}

// No mode at all: the game says so and ends with status 1, through its shutdown.
TEST(VideoFallbackGame, NoDisplayEndsThroughTheShutdown) {
  ShimRun r = run_on_display("none", "wait 10\nquit\n", "");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no video mode"), std::string::npos) << r.output;
  EXPECT_EQ(read_bytes(r.dir + "/zibo.hi").size(), 66u);
  EXPECT_NE(read_text(r.dir + "/zibo.cfg").find("mus_volume=100\n"), std::string::npos);
}

}  // namespace
