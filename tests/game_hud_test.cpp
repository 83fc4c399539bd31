// The play screen's drawing: the HUD's time bar, which drains with the time left and gives
// way to a slot as wide as the lives shown, and the pictures of teleporter ends.
#include <gtest/gtest.h>

#include "game_harness.h"
#include "platform/init.h"

namespace {

// Stand-in top picture: the tray's empty tone E everywhere, the full bar B at x 144 to 304
// (its left edge C at x 143) on rows 18 to 29, the tray's dark rim D at x 141 and its light
// rim L at x 306.
const Uint16 E = 0x1111, B = 0x2222, C = 0x3333, D = 0x4444, L = 0x5555;

class GameHud : public ::testing::Test {
 protected:
  void SetUp() override {
    gh::reset_state();
    top = make_surface(320, 48, E);
    for (int y = 16; y < 32; y++) {
      set_pixel(top, 141, y, D);
      set_pixel(top, 306, y, L);
    }
    for (int y = 18; y <= 29; y++) {
      set_pixel(top, 143, y, C);
      for (int x = 144; x <= 304; x++) set_pixel(top, x, y, B);
    }
  }
  void TearDown() override {
    SDL_FreeSurface(top);
    top = nullptr;
    gh::end();
  }
};

TEST_F(GameHud, TimeBarDrainsAndMakesRoomForTheLives) {
  struct Case {
    int lives, time, full;
    int end;   // first column after the bar's cells: its closing edge
    int slot;  // the lives' left wall, 0 for none
  } cases[] = {
      {0, 18, 18, 304, 0},                              // no lives: the whole tray, full
      {3, 18, 18, 252, 254},     {3, 9, 18, 198, 254},  // half the time: half of the 108 cells left of the slot
      {3, 0, 18, 144, 254},                             // time up: empty
      {3, -2, 18, 144, 254},     {3, 30, 0, 252, 254},  // no level time known: full
      {10, 5, 18, 144, 0},                              // ten lives fill the tray: no bar, no ridge
      {1, 1099, 1099, 284, 286},                        // bonus time
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "lives " << c.lives << " time " << c.time << " of " << c.full);
    drawPic(screen, 0, 0, 320, 48, top, 0, 0, 320, 48);
    MapData.time = c.time;
    time_full = c.full;
    draw_time_bar(c.lives);
    for (int y : {18, 24, 29}) {
      if (c.end > HUD_BAR_X) {
        EXPECT_EQ(pixel_at(screen, HUD_BAR_X, y), B);
        EXPECT_EQ(pixel_at(screen, c.end - 1, y), B);
        EXPECT_EQ(pixel_at(screen, c.end, y), C) << "closing edge";
      }
      EXPECT_EQ(pixel_at(screen, c.end + 1, y), c.end + 1 == c.slot - 1 ? L : E) << "drained";
      if (c.lives) {
        EXPECT_EQ(pixel_at(screen, 300, y), E) << "behind the lives";
      }
      EXPECT_EQ(pixel_at(screen, 305, y), E);
    }
    if (c.slot) {
      EXPECT_EQ(pixel_at(screen, c.slot - 1, 17), L);
      EXPECT_EQ(pixel_at(screen, c.slot, 30), D);
      EXPECT_EQ(pixel_at(screen, c.slot + 1, 24), E);
    }
    EXPECT_EQ(pixel_at(screen, 141, 24), D);
  }
}

// Teleporter ends animate in columns 5 to 8 of their sheet row; a solid end takes the
// teleporter's row, since its own row holds the double tile's frames.
TEST(GameCells, TeleporterEndsShowTeleporterFramesNotDoubleOnes) {
  gh::reset_state();
  const Uint16 DOUBLE_FRAME = 0x0a0a, TELE_FRAME = 0x0b0b, OWN = 0x0c0c;
  SDL_Surface *sheet = make_surface(144, 64, OWN);
  for (int c = 5; c <= 8; c++)
    for (int k = 0; k < 16; k++)
      for (int j = 0; j < 16; j++) {
        set_pixel(sheet, 16 * c + k, j, DOUBLE_FRAME);
        set_pixel(sheet, 16 * c + k, 16 + j, TELE_FRAME);
      }
  SDL_Surface *was = tiles;
  tiles = sheet;
  struct Case {
    int type, pic_x, pic_y, end;
    Uint16 want;
  } cases[] = {
      {TILE_SOLID, 3, 1, 1, TELE_FRAME},     // a solid teleporter end
      {TILE_TELEPORT, 5, 2, 1, TELE_FRAME},  // the teleporter tile
      {TILE_SOLID, 3, 1, 0, OWN},            // a plain solid tile
      {TILE_DOUBLE, 2, 1, 0, DOUBLE_FRAME},  // a double tile keeps its own frames
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " end " << c.end);
    Map[4][7] = MapCell{c.pic_x, c.pic_y, 0, c.end, c.type, 0};
    MapData.tele1_x = c.end ? 7 : 0;
    MapData.tele1_y = c.end ? 4 : 0;
    for (animframe = 0; animframe < 16; animframe += 5) {
      draw_cell(screen, 7, 4);
      EXPECT_EQ(pixel_at(screen, 16 * 6 + 8, 16 * 6 + 8), c.want) << "frame " << animframe;
    }
  }
  tiles = was;
  SDL_FreeSurface(sheet);
  gh::end();
}

}  // namespace
