// Readers for the text sources in assets/gfx: glyph sets and palette pixel art.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image.h"

// 5 x 7 ink masks for the printable ASCII codes 32..126.
struct GlyphSet {
  bool ink[95][7][5] = {};
  bool present[95] = {};
  bool has(int code) const { return code >= 32 && code <= 126 && present[code - 32]; }
  bool at(int code, int x, int y) const { return has(code) && ink[code - 32][y][x]; }
};

// Reads a whole file into text; false with a message when it cannot be opened.
bool read_text(const std::string &path, std::string &text, std::string &err);

// Loads "glyph 'c'" blocks of seven 5-character rows. Returns false with a message on bad input.
bool load_glyphs(const std::string &path, GlyphSet &out, std::string &err);
// The same from text already read; path names the source in messages.
bool parse_glyphs(const std::string &text, const std::string &path, GlyphSet &out, std::string &err);

// The fixed palette: named ramps of colours, dark to light.
struct Palette {
  std::vector<std::pair<std::string, std::vector<uint32_t>>> ramps;
  // Colours of a ramp, empty when there is none of that name.
  const std::vector<uint32_t> &ramp(const std::string &name) const;
  bool has(uint32_t c) const;
  // The palette colour closest to c (CIELAB distance); KEY stays KEY.
  uint32_t nearest(uint32_t c) const;
};
// Reads "ramp NAME RRGGBB..." lines (at least one colour each). False with a message on bad input.
bool parse_palette(const std::string &text, const std::string &path, Palette &out, std::string &err);
// Replaces every pixel by its nearest palette colour.
void to_palette(Image &img, const Palette &pal);

// Loads palette pixel art: "palette NAME" blocks of "CHAR RRGGBB|key" lines and
// "picture NAME W H PALETTE" blocks of H rows of W characters.
bool load_art(const std::string &path, std::map<std::string, Image> &out, std::string &err);
// The same from text already read; path names the source in messages.
bool parse_art(const std::string &text, const std::string &path, std::map<std::string, Image> &out, std::string &err);
