// A display that refuses every enlarged mode: the game falls back to the plain 320 x 240
// display in full, and the settings screen's mode row still steps from there.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/main.h"
#include "platform/gfx.h"
#include "platform/plat.h"
#include "system/control.h"
#include "system/settings.h"
#include "test_util.h"

namespace {
bool refuse_enlarged = false;
}

// Stands in for SDL's own mode switch in this test binary; passes every call through
// unless a test asks for a display that only has 320 x 240.
extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
  typedef SDL_Surface *(*SetMode)(int, int, int, Uint32);
  static SetMode real = (SetMode)dlsym(RTLD_NEXT, "SDL_SetVideoMode");
  if (refuse_enlarged && (width > 320 || height > 240)) {
    SDL_SetError("mode refused by the test display");
    return nullptr;
  }
  return real(width, height, bpp, flags);
}

namespace {

class VideoFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    start_dummy_video();
    unsetenv("ZIBO_SCRIPT");
    plat_init();
    resetdefault_controls();
    refuse_enlarged = true;
  }
  void TearDown() override {
    refuse_enlarged = false;
    plat_shutdown();
    plat_reset();
    quit_zibo = 0;
    zoom = full_screen = double_scale = 0;
    init_screen();
  }
};

TEST_F(VideoFallback, RefusedModesFallBackToThePlainDisplay) {
  const struct {
    int32_t zoom, full, dbl;
  } cases[] = {{3, 1, 0}, {2, 0, 1}, {5, 1, 1}, {1, 0, 0}};
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.full << " " << c.dbl);
    zoom = c.zoom;
    full_screen = c.full;
    double_scale = c.dbl;
    init_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(fscreen, nullptr);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(zoom, 0);
    EXPECT_EQ(full_screen, 0);
    EXPECT_EQ(double_scale, 0);
    EXPECT_EQ(full_width, 640);
  }
}

// After the fallback, a step right on the mode row asks for the scaled mode again, and a
// step left from the plain display (zoom 0 with full_screen still set, as a hand-edited
// file can leave it) steps as well.
TEST_F(VideoFallback, ModeRowStepsAfterAFallback) {
  const struct {
    int32_t full;
    const char *step;
    int32_t zoom_after, full_after, dbl_after;
  } cases[] = {{-1, "key right", 1, 0, 0}, {1, "key right", 1, 0, 0}, {1, "key left", 1, 1, 1}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.step);
    zoom = 3;
    full_screen = 1;
    double_scale = 1;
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

}  // namespace
