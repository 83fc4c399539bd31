// Fonts and large lettering built from the hand-drawn 5 x 7 glyphs.
#pragma once
#include <string>
#include <vector>

#include "art.h"
#include "image.h"

// Look of scaled lettering: whole-pixel scale, vertical colour ramp for the ink,
// an outline, an optional drop shadow and a 3-D extrusion towards the bottom right.
struct LetterStyle {
  int scale = 2;
  int scale_x = 0;  // scale across when it differs (wide lettering), 0 for the same
  std::vector<uint32_t> ramp = {0xFFFFFF};
  uint32_t outline = 0x000000;
  int outline_w = 1;
  int shadow = 0;  // shadow offset in pixels, 0 for none
  uint32_t shadow_col = 0x000000;
  int extrude = 0;  // extrusion depth in pixels, 0 for none
  uint32_t extrude_col = 0x000000;
  bool bevel = false;   // lighter top edges, darker bottom edges
  bool smooth = false;  // round corners and diagonals (for big lettering from scale 3 up)
  int spacing = 1;      // gap between letters, in glyph pixels
};

// Width and height in pixels of a text drawn in a style (outline and effects included).
int letters_width(const std::string &text, const LetterStyle &st);
int letters_height(const LetterStyle &st);
// Draws a text with its top-left outline corner at (x, y).
void draw_letters(Image &img, int x, int y, const GlyphSet &g, const std::string &text, const LetterStyle &st);
// The same, centred horizontally on cx.
void draw_letters_centred(Image &img, int cx, int y, const GlyphSet &g, const std::string &text, const LetterStyle &st);

// The one display lettering (titles, banners, the large font): hand-drawn glyphs scaled,
// bevel lit from the top left, a near-black outline and a slate extrusion down and right.
LetterStyle display_style(int scale, const std::vector<uint32_t> &ramp);
// Fills the transparent pixels of a box that its border cannot reach (closed counters);
// with max_size above 0 only the enclosed regions smaller than max_size pixels (pinholes).
void fill_counters(Image &img, int x0, int y0, int w, int h, uint32_t fill, int max_size = 0);

// small_glyph: the game's slot of the small font for a character, shared with the game.
#include "platform/glyphs.h"
// Font pictures as the game reads them.
Image make_font_small(const GlyphSet &g);   // 400 x 8
Image make_font_medium(const GlyphSet &g);  // 16 x 1520
Image make_font_big(const GlyphSet &g);     // 32 x 3040

// Text drawing like the game's three text functions, for composed review screens.
void text_small(Image &dst, const Image &font, int x, int y, const char *s);
void text_medium(Image &dst, const Image &font, int x, int y, const char *s);
void text_large(Image &dst, const Image &font, int x, int y, const char *s);
