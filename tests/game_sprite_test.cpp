// The robot's picture in play: standing, it shows its facing from the robot sheet's row 0;
// mid-move, one of its two strides (rows 1 and 2), the other one on the next cell.
#include <gtest/gtest.h>

#include "game_harness.h"
#include "platform/init.h"

namespace {

// Stand-in robot sheet: each facing's standing cell and stride cells in a colour of its own.
class GameSprite : public ::testing::Test {
 protected:
  void SetUp() override {
    gh::reset_state();
    anim = make_surface(64, 48, 0);
    tiles = make_surface(144, 64, 0);
    for (int row = 0; row < 3; row++)
      for (int f = 0; f < 4; f++)
        for (int y = 0; y < 16; y++)
          for (int x = 0; x < 16; x++) set_pixel(anim, 16 * f + x, 16 * row + y, Uint16(0x1000 * (row + 1) + f));
    for (int32_t &e : explosions) e = -1;
  }
  void TearDown() override {
    SDL_FreeSurface(anim);
    SDL_FreeSurface(tiles);
    anim = tiles = nullptr;
    gh::end();
  }
};

TEST_F(GameSprite, RobotWalksInAlternateStridesAndStandsOtherwise) {
  struct Case {
    int move, step, facing, cx, cy;
    Uint16 want;
  } cases[] = {
      {-1, 0, FACE_LEFT, 3, 3, 0x1000 + FACE_LEFT},         // standing
      {FACE_LEFT, 0, FACE_LEFT, 3, 3, 0x1000 + FACE_LEFT},  // the move's first frame
      {FACE_LEFT, 2, FACE_LEFT, 4, 3, 0x3000 + FACE_LEFT},  // a stride on an odd cell...
      {FACE_LEFT, 2, FACE_LEFT, 3, 3, 0x2000 + FACE_LEFT},  // ...the other on the next one
      {FACE_DOWN, 1, FACE_DOWN, 5, 5, 0x2000 + FACE_DOWN},    {FACE_DOWN, 1, FACE_DOWN, 5, 6, 0x3000 + FACE_DOWN},
      {FACE_UP, 3, FACE_UP, 2, 7, 0x3000 + FACE_UP},          {FACE_RIGHT, 3, FACE_RIGHT, 8, 2, 0x2000 + FACE_RIGHT},
      {FACE_RIGHT, 4, FACE_RIGHT, 8, 2, 0x1000 + FACE_RIGHT},  // passing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "move " << c.move << " step " << c.step << " cell " << c.cx << "," << c.cy);
    engine_state.move = c.move;
    engine_state.step = c.step;
    engine_state.cx = c.cx;
    engine_state.cy = c.cy;
    dir = c.facing;
    px = 100;
    py = 100;
    draw_play_frame();
    EXPECT_EQ(pixel_at(screen, 108, 108), c.want);
  }
}

}  // namespace
