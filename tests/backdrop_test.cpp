// The painted play backdrop: the level's band picks its place, and the slow scroll runs over
// the whole backdrop and wraps without a seam, one copy per cell.
#include <gtest/gtest.h>

#include "core/backdrop.h"
#include "game_harness.h"
#include "platform/init.h"

namespace {

// A backdrop sheet whose pixels tell where they come from: the band in the top bits and,
// below them, the column (across) or the row (down) inside the band's period.
SDL_Surface *position_sheet(bool across) {
  const int ph = BACKDROP_H + BACKDROP_PAD;
  SDL_Surface *s = make_surface(BACKDROP_W + BACKDROP_PAD, ph * BACKDROP_BANDS, 0);
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->w; x++)
      ((Uint16 *)((Uint8 *)s->pixels + y * s->pitch))[x] =
          (Uint16)((y / ph) << 12 | (across ? x % BACKDROP_W : (y % ph) % BACKDROP_H));
  return s;
}

struct BackdropTest : ::testing::Test {
  SDL_Surface *was = nullptr;
  void SetUp() override {
    gh::reset_state();
    memset(dissolve, 0, sizeof dissolve);
    was = backdrops;
  }
  void TearDown() override {
    if (backdrops != was) SDL_FreeSurface(backdrops);
    backdrops = was;
    gh::end();
  }
};

TEST_F(BackdropTest, LevelBandPicksThePlace) {
  backdrops = position_sheet(true);
  struct Case {
    int level, band;
  } cases[] = {{1, 0}, {12, 0}, {13, 1}, {24, 1}, {25, 2}, {36, 2}, {37, 3}, {48, 3}, {99, 3}, {0, 0}};
  for (const Case &c : cases) {
    curr_map = c.level;
    setup_backgroundpattern();
    dir = 5;
    draw_map(screen);
    EXPECT_EQ(pixel_at(screen, 0, 48) >> 12, c.band) << "level " << c.level;
    EXPECT_EQ(pixel_at(screen, 300, 230) >> 12, c.band) << "level " << c.level;
  }
}

// Every scroll step over more than a whole period, both ways: every window shows consecutive
// columns (rows) of the backdrop, the view moves one pixel a step, and it comes back round.
TEST_F(BackdropTest, ScrollRunsOverTheWholePeriodWithoutASeam) {
  struct Case {
    int dir, step;
    bool across;
  } cases[] = {{3, 1, true}, {2, -1, true}, {0, 1, false}, {1, -1, false}, {5, 0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dir);
    if (backdrops) SDL_FreeSurface(backdrops);
    backdrops = position_sheet(c.across);
    curr_map = 20;
    setup_backgroundpattern();
    dir = c.dir;
    const int period = c.across ? BACKDROP_W : BACKDROP_H;
    int first = -1;
    for (int k = 0; k <= period + 1; k++) {
      draw_map(screen);
      int at = pixel_at(screen, 0, 48) & 0xFFF;
      if (first < 0) first = at;
      EXPECT_EQ(at, ((first + c.step * k) % period + period) % period) << "step " << k;
      // every cell of a row (column) and the score strip continue one another
      for (int i = 1; i < (c.across ? 320 : 192); i++) {
        int x = c.across ? i : 0, y = c.across ? 48 : 48 + i;
        int prev = pixel_at(screen, c.across ? x - 1 : x, c.across ? y : y - 1) & 0xFFF;
        ASSERT_EQ(pixel_at(screen, x, y) & 0xFFF, (prev + 1) % period) << "step " << k << " at " << x << "," << y;
      }
      if (c.across) {
        EXPECT_EQ(pixel_at(screen, 128, 32) & 0xFFF, (at + 128) % period);
      }
    }
  }
}

}  // namespace
