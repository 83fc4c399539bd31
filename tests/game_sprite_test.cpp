// The robot's picture in play: standing, it shows its facing from the robot sheet; mid-move,
// its stride from the tile sheet's spare cells.
#include <gtest/gtest.h>

#include "game_harness.h"
#include "platform/init.h"

namespace {

// Stand-in sheets: each facing's standing cell and each stride cell in a colour of its own.
class GameSprite : public ::testing::Test {
 protected:
  void SetUp() override {
    gh::reset_state();
    anim = make_surface(64, 16, 0);
    tiles = make_surface(144, 64, 0);
    for (int f = 0; f < 4; f++)
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
          set_pixel(anim, 16 * f + x, y, Uint16(0x1000 + f));
          set_pixel(tiles, 16 * (ROBOT_STRIDE_COL + f) + x, 48 + y, Uint16(0x2000 + f));
        }
    for (int32_t &e : explosions) e = -1;
  }
  void TearDown() override {
    SDL_FreeSurface(anim);
    SDL_FreeSurface(tiles);
    anim = tiles = nullptr;
    gh::end();
  }
};

TEST_F(GameSprite, RobotStridesMidMoveAndStandsOtherwise) {
  struct Case {
    int move, step, facing;
    Uint16 want;
  } cases[] = {
      {-1, 0, FACE_LEFT, 0x1000 + FACE_LEFT},         // standing
      {FACE_LEFT, 0, FACE_LEFT, 0x1000 + FACE_LEFT},  // the move's first frame
      {FACE_LEFT, 2, FACE_LEFT, 0x2000 + FACE_LEFT},    {FACE_DOWN, 1, FACE_DOWN, 0x2000 + FACE_DOWN},
      {FACE_UP, 3, FACE_UP, 0x2000 + FACE_UP},          {FACE_RIGHT, 3, FACE_RIGHT, 0x2000 + FACE_RIGHT},
      {FACE_RIGHT, 4, FACE_RIGHT, 0x1000 + FACE_RIGHT},  // landing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "move " << c.move << " step " << c.step);
    engine_state.move = c.move;
    engine_state.step = c.step;
    dir = c.facing;
    px = 100;
    py = 100;
    draw_play_frame();
    EXPECT_EQ(pixel_at(screen, 108, 108), c.want);
  }
}

}  // namespace
