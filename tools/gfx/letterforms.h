// Stroke-drawn letterforms of the medium (16 x 16) and large (32 x 32) fonts.
// Each glyph is a few pen strokes on a 10 x 10 design grid, drawn natively at each size
// (a 2-pixel pen for the medium font, a 5-pixel octagonal pen for the large one).
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"

// Ink of one glyph: w x h booleans.
struct InkMask {
  int w = 0, h = 0;
  std::vector<char> m;
  InkMask(int w_, int h_) : w(w_), h(h_), m(size_t(w_) * h_, 0) {}
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && m[size_t(y) * w + x]; }
  void set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) m[size_t(y) * w + x] = 1;
  }
};

// True when the code has strokes (printable ASCII except blank and "~").
bool has_letterform(int code);
// Ink of a glyph drawn with a 2-pixel square pen: 12 x 12.
InkMask medium_ink(int code);
// Ink of a glyph drawn with the large pen: 27 x 27 (25 x 25 used).
InkMask large_ink(int code);
// Ink of a glyph drawn on a 10 x 10 design grid scaled by scale with an octagonal pen of
// the given radius, into a size x size mask.
InkMask pen_ink(int code, double scale, double radius, int size);
// The selection marker of the medium font (drawn for "."): a diamond, 10 x 10.
InkMask marker_ink();
