// Picture buffer helpers and file encoders.
#include "image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

// Each channel is clamped before packing into 0xRRGGBB, so rgb(300, -5, 128) gives 0xFF0080.
uint32_t rgb(int r, int g, int b) {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
int red(uint32_t c) { return int(c >> 16 & 255); }
int green(uint32_t c) { return int(c >> 8 & 255); }
int blue(uint32_t c) { return int(c & 255); }

// t is a fraction in 256ths: 0 gives a and 256 gives b. Integer division truncates, so a red
// channel from 0 to 255 at t = 128 gives 255 * 128 / 256 = 127.
uint32_t mix(uint32_t a, uint32_t b, int t) {
  return rgb(red(a) + (red(b) - red(a)) * t / 256, green(a) + (green(b) - green(a)) * t / 256,
             blue(a) + (blue(b) - blue(a)) * t / 256);
}

// A positive amount blends towards white and a negative one towards black, both in 256ths. For
// example, shade(c, 110) moves c 110/256 of the way to white.
uint32_t shade(uint32_t c, int amount) { return amount >= 0 ? mix(c, 0xFFFFFF, amount) : mix(c, 0x000000, -amount); }

// Keeps the top 5, 6 and 5 bits of red, green and blue. KEY becomes the key value, and an opaque
// colour that would pack to that same value has its red field lowered by one step (0xF01F), so
// only KEY reads as transparent.
uint16_t to565(uint32_t c) {
  if (c == KEY) return 0xF81F;
  uint16_t v = uint16_t((red(c) >> 3) << 11 | (green(c) >> 2) << 5 | (blue(c) >> 3));
  return v == 0xF81F ? 0xF01F : v;  // keep opaque art off the colour key
}

void fill_rect(Image &img, int x, int y, int w, int h, uint32_t c) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) img.set(i, j, c);
}

// Pixels outside the source picture are skipped, and with keyed set the KEY pixels are skipped
// too. Destination coordinates go to set as they are.
void blit(Image &dst, int dx, int dy, const Image &src, int sx, int sy, int sw, int sh, bool keyed) {
  for (int j = 0; j < sh; j++)
    for (int i = 0; i < sw; i++) {
      int x = sx + i, y = sy + j;
      if (x < 0 || y < 0 || x >= src.w || y >= src.h) continue;
      uint32_t c = src.get(x, y);
      if (keyed && c == KEY) continue;
      dst.set(dx + i, dy + j, c);
    }
}

void blit_all(Image &dst, int dx, int dy, const Image &src, bool keyed) {
  blit(dst, dx, dy, src, 0, 0, src.w, src.h, keyed);
}

// Stops are spread evenly over the rows, so the first row is stops[0] and the last is the final
// stop. With 3 stops and h = 5, row 4 gives pos 512 and s 1, so the blend is 256 and the row gets
// stops[2]. With h = 1, the max keeps the divisor at 1.
void vgradient(Image &img, int x, int y, int w, int h, const std::vector<uint32_t> &stops) {
  if (stops.empty() || h <= 0) return;
  int segs = int(stops.size()) - 1;
  for (int j = 0; j < h; j++) {
    uint32_t c = stops[0];
    if (segs > 0) {
      int pos = j * segs * 256 / std::max(1, h - 1);
      int s = std::min(pos / 256, segs - 1);
      c = mix(stops[s], stops[s + 1], pos - s * 256);
    }
    fill_rect(img, x, y + j, w, 1, c);
  }
}

// Little-endian, as the BMP headers require.
static void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
static void put32(std::vector<uint8_t> &b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

std::vector<uint8_t> encode_bmp565(const Image &img) {
  // The header is 14 bytes of file header, 40 of info header and 12 for the three colour masks, 66
  // in all. Each row is padded to a multiple of 4 bytes, so w = 5 gives 10 bytes of pixels and a
  // stride of 12.
  const uint32_t header = 14 + 40 + 12;
  const uint32_t stride = (uint32_t(img.w) * 2 + 3) & ~3u;
  const uint32_t data = stride * uint32_t(img.h);
  std::vector<uint8_t> b;
  b.reserve(header + data);
  b.push_back('B');
  b.push_back('M');
  put32(b, header + data);
  put32(b, 0);
  put32(b, header);
  put32(b, 40);  // BITMAPINFOHEADER
  put32(b, uint32_t(img.w));
  put32(b, uint32_t(img.h));  // positive height: bottom-up rows
  put16(b, 1);
  put16(b, 16);
  put32(b, 3);  // BI_BITFIELDS
  put32(b, data);
  // The resolution is 2835 pixels per metre on both axes. The two zeros after it leave the palette
  // and important-colour counts empty.
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  // These masks select the 5-6-5 red, green and blue fields.
  put32(b, 0xF800);
  put32(b, 0x07E0);
  put32(b, 0x001F);
  // Rows are written from the bottom up to match the positive height, and each is padded with
  // zeros to the stride.
  for (int y = img.h - 1; y >= 0; y--) {
    for (int x = 0; x < img.w; x++) put16(b, to565(img.get(x, y)));
    for (uint32_t p = uint32_t(img.w) * 2; p < stride; p++) b.push_back(0);
  }
  return b;
}

static bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // fclose runs even after a short write, and either failure makes the result false.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool write_bmp565(const Image &img, const std::string &path) { return write_file(path, encode_bmp565(img)); }

static void png_chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  uint32_t n = uint32_t(data.size());
  // A chunk is a big-endian length, then the type, then the data, then a CRC-32 that covers the
  // type and data but not the length; start marks where the type begins.
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(n >> s));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
}

// bytes must hold h rows of w * channels bytes. Each row is prefixed with filter byte 0. If
// compression fails the result is an empty vector, which write_png treats as failure.
std::vector<uint8_t> encode_png(int w, int h, int channels, const std::vector<uint8_t> &bytes) {
  size_t row = size_t(w) * channels;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * h);
  for (int y = 0; y < h; y++) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), bytes.begin() + y * row, bytes.begin() + (y + 1) * row);
  }
  uLongf zlen = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 9) != Z_OK) return {};
  z.resize(zlen);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {uint32_t(w), uint32_t(h)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
  uint8_t colour_type = channels == 4 ? 6 : 2;  // RGBA or RGB
  // Bit depth 8, then compression, filter and interlace methods all 0.
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  png_chunk(out, "IHDR", ihdr);
  png_chunk(out, "IDAT", z);
  png_chunk(out, "IEND", {});
  return out;
}

// Colours go through to565 and back, so the PNG shows exactly what the BMP entry would hold.
// Fields widen by repeating their top bits: 31 becomes 255 and 0 stays 0.
bool write_png(const Image &img, const std::string &path) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(img.w) * 3 * img.h);
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) {
      uint16_t v = to565(img.get(x, y));
      int r = v >> 11, g = v >> 5 & 63, b = v & 31;
      rgb.push_back(uint8_t(r << 3 | r >> 2));
      rgb.push_back(uint8_t(g << 2 | g >> 4));
      rgb.push_back(uint8_t(b << 3 | b >> 2));
    }
  std::vector<uint8_t> png = encode_png(img.w, img.h, 3, rgb);
  return !png.empty() && write_file(path, png);
}

// Reads the two kinds of BMP this project makes: the game's 24-bit screenshots and our
// 16-bit 5-6-5 entries. Anything else, or a file shorter than its header claims, is refused.
bool read_bmp(const std::string &path, Image &out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; i--) v = v << 8 | b[at + i];
    return v;
  };
  // Anything under 54 bytes, the file and info headers together, or without the BM signature is
  // refused.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t off = le(10, 4), w = le(18, 4), h = le(22, 4), bpp = le(28, 2);
  // A top-down file's negative height, read as unsigned, exceeds 4096 and is refused here.
  if (w == 0 || h == 0 || w > 4096 || h > 4096 || (bpp != 24 && bpp != 16)) return false;
  size_t stride = (size_t(w) * bpp / 8 + 3) & ~size_t(3);
  // The pixel data must fit after its offset. Comparing against the bytes left after off, rather
  // than adding, avoids overflow.
  if (off > b.size() || b.size() - off < stride * h) return false;
  out = Image(int(w), int(h));
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      // Rows are stored bottom-up, so picture row y comes from file row h - 1 - y.
      size_t at = off + (h - 1 - y) * stride + x * bpp / 8;
      uint32_t c;
      if (bpp == 24) {
        // 24-bit pixels are stored blue, green, red.
        c = rgb(b[at + 2], b[at + 1], b[at]);
      } else {
        uint32_t v = le(at, 2);
        // The key value maps back to KEY, and other fields are scaled to 0 to 255. For example,
        // green 32 gives 32 * 255 / 63 = 129.
        c = v == 0xF81F ? KEY : rgb((v >> 11) * 255 / 31, (v >> 5 & 63) * 255 / 63, (v & 31) * 255 / 31);
      }
      out.set(int(x), int(y), c);
    }
  return true;
}
