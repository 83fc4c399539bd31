// Drawing primitive and bitmap text on small synthetic pictures and fonts.
#include <gtest/gtest.h>

#include "platform/gfx.h"
#include "platform/init.h"
#include "test_util.h"

namespace {

const Uint16 MAGENTA = 0xF81F;

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_dummy_video();
    SDL_FillRect(screen, nullptr, 0);
  }
  void TearDown() override {
    for (SDL_Surface **f : {&font_small, &font_medium, &font_large})
      if (*f) SDL_FreeSurface(*f);
    font_small = font_medium = font_large = nullptr;
  }
};

// A font picture whose cells are filled with their own cell number + 1, transparent corner pixel.
SDL_Surface *make_font(int cell, int cells, bool column) {
  SDL_Surface *f = column ? make_surface(cell, cell * cells, 0) : make_surface(cell * cells, cell, 0);
  for (int i = 0; i < cells; i++) {
    SDL_Rect r = {(Sint16)(column ? 0 : i * cell), (Sint16)(column ? i * cell : 0), (Uint16)cell, (Uint16)cell};
    SDL_FillRect(f, &r, (Uint16)(i + 1));
    set_pixel(f, r.x, r.y, MAGENTA);
  }
  SDL_SetColorKey(f, SDL_SRCCOLORKEY, MAGENTA);
  return f;
}

TEST_F(GfxTest, DrawPicClipsAndKeys) {
  SDL_Surface *pic = make_surface(16, 16, 0x1234);
  set_pixel(pic, 10, 0, MAGENTA);
  SDL_SetColorKey(pic, SDL_SRCCOLORKEY, MAGENTA);
  // Source rectangle reaching past the picture: only the inside is copied.
  drawPic(screen, 100, 100, 32, 32, pic, 8, 8, 32, 32);
  EXPECT_EQ(pixel_at(screen, 100, 100), 0x1234);
  EXPECT_EQ(pixel_at(screen, 107, 107), 0x1234);
  EXPECT_EQ(pixel_at(screen, 108, 100), 0);
  // Negative destination: the first 8 columns are cut off.
  drawPic(screen, -8, 0, 16, 16, pic, 0, 0, 16, 16);
  EXPECT_EQ(pixel_at(screen, 1, 0), 0x1234);  // column 9 of the source
  EXPECT_EQ(pixel_at(screen, 2, 0), 0);       // column 10: magenta left out
  EXPECT_EQ(pixel_at(screen, 7, 0), 0x1234);
  EXPECT_EQ(pixel_at(screen, 8, 0), 0);
  EXPECT_EQ(drawPic(screen, 0, 0, 16, 16, nullptr, 0, 0, 16, 16), -1);
  EXPECT_EQ(drawPic(nullptr, 0, 0, 16, 16, pic, 0, 0, 16, 16), -1);
  SDL_FreeSurface(pic);
}

// Every character of the font's order is drawn from its own slot; lower case shares the
// capitals' slots, and the blank and the end marker draw nothing.
TEST_F(GfxTest, SmallGlyphOfEachCharacterIsItsSlotInTheOrder) {
  for (int i = 0; i < SMALL_GLYPH_SLOTS; i++) {
    unsigned char c = (unsigned char)SMALL_GLYPH_ORDER[i];
    if (c == ' ') continue;
    EXPECT_EQ(small_glyph(c), i) << c;
    if (c >= 'A' && c <= 'Z') {
      EXPECT_EQ(small_glyph(c - 'A' + 'a'), i) << c;
    }
  }
  EXPECT_EQ(small_glyph(' '), -1);
  EXPECT_EQ(small_glyph('~'), -1);
}

TEST_F(GfxTest, PutText1DrawsGlyphsSkipsSpacesAndStopsAtTilde) {
  font_small = make_font(8, 50, false);
  put_text1(screen, 10, 20, "Ab 1~X");
  EXPECT_EQ(pixel_at(screen, 11, 21), 11);  // glyph 10 (+1)
  EXPECT_EQ(pixel_at(screen, 19, 21), 12);  // glyph 11
  EXPECT_EQ(pixel_at(screen, 27, 21), 0);   // the space
  EXPECT_EQ(pixel_at(screen, 35, 21), 2);   // glyph 1
  EXPECT_EQ(pixel_at(screen, 43, 21), 0);   // nothing after "~"
  EXPECT_EQ(pixel_at(screen, 10, 20), 0);   // keyed corner left out
}

TEST_F(GfxTest, TextGuardsOnY) {
  font_small = make_font(8, 50, false);
  font_medium = make_font(16, 95, true);
  font_large = make_font(32, 95, true);
  put_text1(screen, 0, 233, "A~");
  put_text(screen, 0, 225, "A");
  put_text(screen, 16, -16, "A");
  for (int y = 200; y < 240; y++) EXPECT_EQ(pixel_at(screen, 4, y), 0) << y;
  put_text1(screen, 0, 232, "A~");
  EXPECT_EQ(pixel_at(screen, 4, 239), 11);
  put_text_large(screen, 100, -16, "A");  // no guard: the lower half shows
  EXPECT_EQ(pixel_at(screen, 110, 10), 'A' - 32 + 1);
  SDL_FillRect(screen, nullptr, 0);
  put_text1(screen, 0, 0, "~");
  put_text1(screen, 0, 0, "");
  EXPECT_EQ(pixel_at(screen, 4, 4), 0);
  put_text1(screen, 0, 0, "!~");
  EXPECT_EQ(pixel_at(screen, 4, 4), 37);
}

TEST_F(GfxTest, LargerFontsDrawTildeAndSkipControlBytes) {
  font_medium = make_font(16, 95, true);
  put_text(screen, 0, 0, "A~");
  EXPECT_EQ(pixel_at(screen, 4, 4), 'A' - 32 + 1);
  EXPECT_EQ(pixel_at(screen, 20, 4), '~' - 32 + 1);  // row 1504 of the column
  put_text(screen, 0, 40, "\x01Z");                  // a byte below 32 draws nothing but takes its place
  EXPECT_EQ(pixel_at(screen, 4, 44), 0);
  EXPECT_EQ(pixel_at(screen, 20, 44), 'Z' - 32 + 1);
}

TEST_F(GfxTest, InitScreenModes) {
  struct {
    int zoom, full, dbl, w, h, want_zoom;
  } cases[] = {{0, 1, 1, 320, 240, 0},
               {3, 0, 0, 640, 480, 3},
               {1, 0, 1, 1280, 960, 1},
               {9, 0, 0, 640, 480, 1},
               {-2, 0, 0, 640, 480, 1}};
  for (auto c : cases) {
    zoom = c.zoom;
    full_screen = c.full;
    double_scale = c.dbl;
    init_screen();
    SDL_Surface *display = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(display->w, c.w) << c.zoom;
    EXPECT_EQ(display->h, c.h) << c.zoom;
    EXPECT_EQ(zoom, c.want_zoom);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    if (c.want_zoom) {
      EXPECT_EQ(fscreen, display);
      EXPECT_NE(screen, display);
      EXPECT_EQ(screen->format->Rmask, display->format->Rmask);
    }
    if (c.want_zoom == 1) {
      SDL_FillRect(screen, nullptr, 0xABCD);
      GFX_Flip(screen);
      EXPECT_EQ(pixel_at(fscreen, 10, 10), 0xABCD);
      EXPECT_EQ(pixel_at(fscreen, 11, 11), 0xABCD);
    }
    if (!c.want_zoom) {
      EXPECT_EQ(fscreen, nullptr);
      EXPECT_EQ(screen, display);
    }
  }
  zoom = full_screen = double_scale = 0;
  init_screen();
  init_screen();  // twice in a row: still one screen
  EXPECT_EQ(screen, SDL_GetVideoSurface());
}

}  // namespace

namespace {

// The plate behind a password: top and bottom halves of the scoreboard with rows 8 to 15
// repeated between them, so the frame grows without stretching its rim.
TEST(Plate, StretchesTheScoreboardByItsMiddleRows) {
  start_dummy_video();
  SDL_FillRect(screen, nullptr, 0);
  scoreboard = make_surface(104, 24, 0);
  for (int r = 0; r < 24; r++) {
    SDL_Rect row = {0, (Sint16)r, 104, 1};
    SDL_FillRect(scoreboard, &row, (Uint16)(r + 1));
  }
  draw_plate(screen, 10, 20, 40);
  // rows 0-11, then 8-15 twice, then 12-23
  const int want[40] = {0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 8,  9,  10, 11, 12, 13, 14, 15,
                        8, 9, 10, 11, 12, 13, 14, 15, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
  for (int y = 0; y < 40; y++) EXPECT_EQ(pixel_at(screen, 50, 20 + y), want[y] + 1) << "row " << y;
  EXPECT_EQ(pixel_at(screen, 50, 19), 0);
  EXPECT_EQ(pixel_at(screen, 50, 60), 0);
  SDL_FillRect(screen, nullptr, 0);
  draw_plate(screen, 0, 0, 10);  // never shorter than the picture
  EXPECT_EQ(pixel_at(screen, 50, 23), 24);
  SDL_FreeSurface(scoreboard);
  scoreboard = nullptr;
  draw_plate(screen, 0, 0, 32);  // no picture: nothing drawn, no fault
}

}  // namespace
