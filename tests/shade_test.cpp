// Darkening by the palette's ramps: the ramps the game carries (its colour table, written at
// build time) match the palette the pictures are drawn in, colours step down their own ramp, and a surface darkens in
// place inside its bounds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_harness.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/shade.h"

namespace {

Uint16 rgb565(uint32_t rgb) { return (Uint16)(((rgb >> 19) & 31) << 11 | ((rgb >> 10) & 63) << 5 | ((rgb >> 3) & 31)); }

TEST(Shade, GameRampsAreThePalettesRamps) {
  std::ifstream in(source_dir() + "/assets/gfx/palette.txt");
  ASSERT_TRUE(in) << "palette.txt";
  std::vector<std::vector<uint32_t>> ramps;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name, hex;
    if (!(words >> kind) || kind != "ramp") continue;
    words >> name;
    ramps.emplace_back();
    while (words >> hex) ramps.back().push_back((uint32_t)std::stoul(hex, nullptr, 16));
  }
  size_t n = 0;
  for (; SHADE_RAMPS[n]; n++) {
    ASSERT_LT(n, ramps.size());
    std::vector<uint32_t> game;
    for (int k = 0; SHADE_RAMPS[n][k]; k++) game.push_back(SHADE_RAMPS[n][k]);
    EXPECT_EQ(game, ramps[n]) << "ramp " << n;
  }
  EXPECT_EQ(n, ramps.size());
}

TEST(Shade, ColoursStepDownTheirOwnRamp) {
  struct Case {
    uint32_t from;
    int steps;
    uint32_t want;
  } cases[] = {
      {0xF4F6FA, 1, 0xC8D0E0},  // grey, one step
      {0xF4F6FA, 2, 0x9AA4BA},  // two steps
      {0xFFD848, 3, 0xC05810},  // amber, three
      {0xE050A8, 1, 0xA82C7C},  // rose stays rose
      {0x162A5C, 2, 0x0C1430},  // a ground step down to the ramp's first
      {0x0C1430, 1, 0x05050A},  // below a ramp's first step: the darkest ink
      {0x05050A, 2, 0x05050A},  // the darkest stays
      {0xFCFCFC, 1, 0xF4F6FA},  // off the palette: as its nearest colour (white)
      {0x123456, 0, 0x123456},  // no steps, no change
  };
  for (const Case &c : cases) EXPECT_EQ(shade_rgb(c.from, c.steps), c.want) << std::hex << c.from << " by " << c.steps;
}

double luminance(uint32_t rgb) {
  double c[3];
  for (int i = 0; i < 3; i++) {
    double v = (rgb >> (16 - 8 * i) & 255) / 255.0;
    c[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// Muting, the ground of banners and plates: every palette colour turns into one of the
// darkest inks and greys, keeps at most 15 % of its light, and lighter colours never mute
// darker than darker ones, so what lies beneath still reads as shapes.
TEST(Shade, MutedColoursAreDarkGreysThatKeepTheirOrder) {
  const uint32_t allowed[] = {0x05050A, 0x0A0A12, 0x12141E, 0x1E2230};
  std::vector<std::pair<double, double>> pairs;  // (luminance, muted luminance)
  for (int i = 0; SHADE_RAMPS[i]; i++)
    for (int k = 0; SHADE_RAMPS[i][k]; k++) {
      uint32_t c = SHADE_RAMPS[i][k], m = shade_muted_rgb(c);
      EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), m), std::end(allowed)) << std::hex << c;
      if (m != allowed[0]) {
        EXPECT_LE(luminance(m), 0.15 * luminance(c)) << std::hex << c;
      }
      pairs.emplace_back(luminance(c), luminance(m));
    }
  std::sort(pairs.begin(), pairs.end());
  for (size_t i = 1; i < pairs.size(); i++) EXPECT_GE(pairs[i].second, pairs[i - 1].second);
  EXPECT_EQ(shade_muted_rgb(0xFFFFFF), 0x1E2230u);
}

// Recolouring swaps the listed colours inside the rectangle only and leaves every other
// colour alone; a list longer than the limit changes nothing.
TEST(Shade, RecolourSwapsListedColoursInsideTheRect) {
  gh::reset_state();
  const Uint16 amber = rgb565(0xFFC040), ink = rgb565(0x05050A), cyan = rgb565(0x30B8D8);
  SDL_Surface *s = make_surface(16, 8, amber);
  for (int x = 0; x < 16; x += 2) plat_fill_rect(s, x, 0, 1, 8, ink);
  const uint32_t from[1] = {0xFFC040}, to[1] = {0x30B8D8};
  shade_recolour_rect(s, -4, 2, 12, 40, from, to, 1);
  EXPECT_EQ(pixel_at(s, 1, 2), cyan);
  EXPECT_EQ(pixel_at(s, 7, 7), cyan);
  EXPECT_EQ(pixel_at(s, 0, 2), ink);    // not listed
  EXPECT_EQ(pixel_at(s, 1, 1), amber);  // above the rectangle
  EXPECT_EQ(pixel_at(s, 9, 2), amber);  // right of it
  shade_recolour_rect(s, 0, 0, 16, 8, from, to, SHADE_RECOLOUR_MAX + 1);
  EXPECT_EQ(pixel_at(s, 9, 2), amber);
  SDL_FreeSurface(s);
  gh::end();
}

TEST(Shade, RectDarkensInPlaceWithinTheSurface) {
  gh::reset_state();
  const Uint16 light = rgb565(0xC8D0E0), dark = rgb565(0x6E7890);
  SDL_Surface *s = make_surface(32, 32, light);
  shade_rect(s, 20, -4, 40, 10, 2);  // runs off the top and the right
  EXPECT_EQ(pixel_at(s, 20, 0), dark);
  EXPECT_EQ(pixel_at(s, 31, 5), dark);
  EXPECT_EQ(pixel_at(s, 19, 0), light);
  EXPECT_EQ(pixel_at(s, 20, 6), light);
  // steps outside 1 to 3, empty and outside rectangles and no surface change nothing
  shade_rect(s, 0, 0, 32, 32, 0);
  shade_rect(s, 0, 0, 32, 32, 4);
  shade_rect(s, 0, 0, -5, 32, 1);
  shade_rect(s, 40, 40, 8, 8, 1);
  shade_rect(nullptr, 0, 0, 8, 8, 1);
  EXPECT_EQ(pixel_at(s, 0, 0), light);
  EXPECT_EQ(pixel_at(s, 19, 31), light);
  SDL_FreeSurface(s);
  gh::end();
}

// The playfield casts a shadow down and to the right onto the empty cells beside it: only
// the strips next to a tile darken, and a cell with no tile up or left of it stays lit.
TEST(Shade, PlayfieldCastsItsShadowOnEmptyCells) {
  gh::reset_state();
  const Uint16 back = rgb565(0x303648), shadow = rgb565(0x12141E);
  SDL_Surface *pattern = make_surface(32, 32, back), *was = tiles_backcurrent;
  tiles_backcurrent = pattern;
  Map[4][7] = MapCell{1, 1, 0, 0, TILE_SOLID, 0};
  struct Case {
    int cell_x, cell_y, px, py;
    Uint16 want;
  } cases[] = {
      {8, 4, 1, 8, shadow},                       // right of the tile: its left strip, below the top three rows
      {8, 4, 1, 1, back},                         //   but not above the tile's shadow
      {8, 4, 4, 8, back},                         //   and no wider than three pixels
      {7, 5, 8, 1, shadow},                       // under the tile: its top strip
      {7, 5, 1, 1, back},                         //   starting three pixels in
      {8, 5, 1, 1, shadow},                       // the corner down and right
      {8, 5, 4, 4, back},   {6, 4, 15, 8, back},  // left of the tile: no shadow
      {7, 3, 8, 15, back},                        // above the tile: no shadow
  };
  for (const Case &c : cases) {
    draw_cell(screen, c.cell_x, c.cell_y);
    EXPECT_EQ(pixel_at(screen, 16 * (c.cell_x - 1) + c.px, 16 * (c.cell_y + 2) + c.py), c.want)
        << "cell " << c.cell_x << "," << c.cell_y << " at " << c.px << "," << c.py;
  }
  tiles_backcurrent = was;
  SDL_FreeSurface(pattern);
  gh::end();
}

}  // namespace
