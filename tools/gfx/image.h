// RGB picture buffer used by the picture generator, with BMP and PNG output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Colours are 0xRRGGBB; KEY marks a transparent pixel (written as 0xF81F).
const uint32_t KEY = 0xFF00FF;

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Image() {}
  Image(int w_, int h_, uint32_t fill = KEY) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
  uint32_t get(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? KEY : px[size_t(y) * w + x]; }
  void set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
};

// Colour helpers.
uint32_t rgb(int r, int g, int b);
int red(uint32_t c);
int green(uint32_t c);
int blue(uint32_t c);
// Blend from a to b; t in 0..256.
uint32_t mix(uint32_t a, uint32_t b, int t);
// Lighten (amount > 0) or darken (amount < 0) by amount/256 towards white/black.
uint32_t shade(uint32_t c, int amount);
// 16-bit 5-6-5 value of a colour; opaque colours never come out as the key 0xF81F.
uint16_t to565(uint32_t c);

// Drawing primitives, all clipped.
void fill_rect(Image &img, int x, int y, int w, int h, uint32_t c);
// Copies a rectangle of src to (dx, dy); keyed copies skip KEY pixels.
void blit(Image &dst, int dx, int dy, const Image &src, int sx, int sy, int sw, int sh, bool keyed = true);
void blit_all(Image &dst, int dx, int dy, const Image &src, bool keyed = true);
// Vertical gradient through colour stops (top to bottom).
void vgradient(Image &img, int x, int y, int w, int h, const std::vector<uint32_t> &stops);

// Encodes a 16-bit BI_BITFIELDS 5-6-5 BMP (bottom-up, rows padded to 4 bytes).
std::vector<uint8_t> encode_bmp565(const Image &img);
// Writes files; return false on an I/O error.
bool write_bmp565(const Image &img, const std::string &path);
// PNG file bytes (8-bit, unfiltered, best compression) of w x h pixels given top row first
// with 3 (RGB) or 4 (RGBA) bytes each; empty when compression fails.
std::vector<uint8_t> encode_png(int w, int h, int channels, const std::vector<uint8_t> &bytes);
// PNG for viewing: pixels as the 5-6-5 screen would show them, KEY shown as magenta.
bool write_png(const Image &img, const std::string &path);
// Reads a 24-bit or 16-bit 5-6-5 BMP (bottom-up); false when the file is anything else.
bool read_bmp(const std::string &path, Image &out);
