// iconpng: a picture of the archive cut out, scaled to a square icon, written as PNG.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

// RGB 5-6-5 colours; the icon tests expect every magenta source pixel to come out fully
// transparent.
const uint16_t MAGENTA = 0xF81F, RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F, WHITE = 0xFFFF;

// Appends the low `bytes` bytes of x, least significant first; for example x = 0x1234 with bytes 2
// gives 0x34 then 0x12.
void le(std::vector<unsigned char> &v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; i++) v.push_back((unsigned char)(x >> (8 * i)));
}

// A 16-bit 5-6-5 BMP, as the game's pictures are stored; rows given top first.
std::vector<unsigned char> bmp565(int w, int h, const std::vector<uint16_t> &px) {
  // Each BMP row is padded to a multiple of 4 bytes: width 3 gives 6 bytes of pixels, and (6 + 3)
  // & ~3 makes an 8-byte row with 2 bytes of padding.
  int row = (w * 2 + 3) & ~3;
  std::vector<unsigned char> b;
  b.push_back('B'), b.push_back('M');
  // File size is the 14-byte file header, the 40-byte info header, 12 bytes of colour masks and
  // the rows; for 3 x 2 that is 66 + 16 = 82.
  le(b, 14 + 40 + 12 + row * h, 4);
  le(b, 0, 4);
  le(b, 14 + 40 + 12, 4);
  le(b, 40, 4), le(b, w, 4), le(b, h, 4), le(b, 1, 2), le(b, 16, 2), le(b, 3, 4);  // BI_BITFIELDS
  le(b, row * h, 4), le(b, 2835, 4), le(b, 2835, 4), le(b, 0, 4), le(b, 0, 4);
  // The three masks give red the top 5 bits, green the middle 6 and blue the low 5, matching the
  // colour constants above.
  le(b, 0xF800, 4), le(b, 0x07E0, 4), le(b, 0x001F, 4);
  // A positive height means the rows are stored bottom first, so the top-first input is walked
  // from its last row.
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) le(b, px[y * w + x], 2);
    for (int p = w * 2; p < row; p++) b.push_back(0);
  }
  return b;
}

// PNG stores lengths and CRCs as big-endian 32-bit numbers.
uint32_t be(const unsigned char *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Decodes the PNGs iconpng writes (8-bit RGBA, filter 0), checking every chunk's CRC.
bool decode(const std::vector<unsigned char> &png, int *w, int *h, std::vector<unsigned char> *rgba) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || memcmp(png.data(), sig, 8) != 0) return false;
  std::vector<unsigned char> idat;
  size_t at = 8;
  bool end = false;
  // Each chunk takes 12 bytes besides its data (length, type, CRC), so a chunk header that cannot
  // fit ends the walk.
  while (!end && at + 12 <= png.size()) {
    uint32_t len = be(&png[at]);
    if (at + 12 + len > png.size()) return false;
    const unsigned char *type = &png[at + 4];
    // The CRC covers the 4 type bytes plus the data, which is why it starts at type and spans len
    // + 4.
    if (crc32(0, type, len + 4) != be(&png[at + 8 + len])) return false;
    if (!memcmp(type, "IHDR", 4)) {
      *w = (int)be(type + 4), *h = (int)be(type + 8);
      // Byte 8 of the header data is the bit depth and byte 9 the colour type; only 8-bit RGBA
      // (type 6) fits the 4-bytes-per-pixel layout read below.
      if (type[12] != 8 || type[13] != 6) return false;
    } else if (!memcmp(type, "IDAT", 4)) {
      idat.insert(idat.end(), type + 4, type + 4 + len);
    } else if (!memcmp(type, "IEND", 4)) {
      end = true;
    }
    at += 12 + len;
  }
  // Each row holds one filter byte and 4 bytes per pixel: a 6 x 6 icon inflates to 25 * 6 = 150
  // bytes.
  uLongf raw_len = (uLongf)(*w * 4 + 1) * *h;
  std::vector<unsigned char> raw(raw_len);
  if (!end || uncompress(raw.data(), &raw_len, idat.data(), idat.size()) != Z_OK) return false;
  // A shorter inflated stream would leave rows missing, so the exact size is required.
  if (raw_len != raw.size()) return false;
  rgba->clear();
  for (int y = 0; y < *h; y++) {
    // A row whose filter byte is not 0 is refused rather than unfiltered.
    if (raw[y * (*w * 4 + 1)] != 0) return false;
    rgba->insert(rgba->end(), raw.begin() + y * (*w * 4 + 1) + 1, raw.begin() + (y + 1) * (*w * 4 + 1));
  }
  return true;
}

class IconPng : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir(false);
    // 3 x 2: magenta red green / blue white magenta
    write_archive(dir + "/gfx.ksa", {{"pic.bmp", bmp565(3, 2, {MAGENTA, RED, GREEN, BLUE, WHITE, MAGENTA})}});
  }
  // Removes the folder after each test; a failing rm fails the test.
  void TearDown() override { EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0); }
  int run(const std::string &args) {
    std::string cmd =
        ZIBO_RUN_PREFIX "'" + build_dir() + "/iconpng' '" + dir + "/gfx.ksa' " + args + " 2>'" + dir + "/err'";
    // Errors go to dir/err and are kept in err for the checks; a run that does not exit normally
    // counts as -1.
    int status = system(cmd.c_str());
    std::vector<unsigned char> e = read_bytes(dir + "/err");
    err.assign(e.begin(), e.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // RGBA of one pixel of the icon written to dir/out.png, as "r,g,b,a".
  std::string px(int x, int y) {
    // Valid only after load() succeeded; pixels are packed as 4 bytes in row order.
    const unsigned char *p = &rgba[(y * w + x) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
  }
  bool load(void) { return decode(read_bytes(dir + "/out.png"), &w, &h, &rgba); }
  std::string dir, err;
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

TEST_F(IconPng, WholeFactorScalingCentredWithMagentaTransparent) {
  // The test passes the picture name, the cut rectangle (x, y, width, height), the icon size and
  // the output file.
  ASSERT_EQ(run("pic 0 0 3 2 6 '" + dir + "/out.png'"), 0) << err;
  ASSERT_TRUE(load());
  ASSERT_EQ(w, 6);
  ASSERT_EQ(h, 6);
  // Twice the size (6 / 3), 6 x 4 centred: one clear row above and one below.
  const char *clear = "0,0,0,0";
  for (int x = 0; x < 6; x++) {
    EXPECT_EQ(px(x, 0), clear);
    EXPECT_EQ(px(x, 5), clear);
  }
  struct {
    int x, y;
    const char *want;
  } cells[] = {
      {0, 1, clear},
      {1, 2, clear},
      {2, 1, "255,0,0,255"},
      {3, 2, "255,0,0,255"},
      {4, 1, "0,255,0,255"},
      {5, 2, "0,255,0,255"},
      {0, 3, "0,0,255,255"},
      {1, 4, "0,0,255,255"},
      {2, 3, "255,255,255,255"},
      {3, 4, "255,255,255,255"},
      {4, 3, clear},
      {5, 4, clear},
  };
  // Each source pixel becomes a 2 x 2 block one row down; opposite corners of each block are
  // checked, and magenta at (0,0) and (2,1) stays clear.
  for (auto c : cells) EXPECT_EQ(px(c.x, c.y), c.want) << "at " << c.x << "," << c.y;
}

TEST_F(IconPng, RectangleAndSmallerIcons) {
  // One pixel cut out of the middle fills the whole icon.
  ASSERT_EQ(run("pic 1 1 1 1 4 '" + dir + "/out.png'"), 0) << err;
  ASSERT_TRUE(load());
  ASSERT_EQ(w, 4);
  // The single cut pixel (1,1) is white, so all 16 icon pixels are opaque white.
  for (int i = 0; i < 16; i++) EXPECT_EQ(px(i % 4, i / 4), "255,255,255,255");
  // An icon smaller than the picture samples it and keeps the square.
  ASSERT_EQ(run("pic 0 0 3 2 2 '" + dir + "/out.png'"), 0) << err;
  ASSERT_TRUE(load());
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
}

// Exit status 1 is expected for failures at run time and 2 for bad command lines.
TEST_F(IconPng, Refusals) {
  struct {
    const char *args;
    int status;
    const char *says;  // part of the message
  } cases[] = {
      {"pic 1 0 3 2 16 out.png", 1, "outside"},
      {"nosuch 0 0 1 1 16 out.png", 1, "no picture nosuch"},
      {"pic 0 0 0 1 16 out.png", 2, "usage"},
      {"pic 0 0 1 1 16x out.png", 2, "usage"},
      {"pic 0 0 1 1", 2, "usage"},
      {"pic 0 0 1 1 16 /nonexistent/dir/out.png", 1, "cannot write"},
  };
  for (auto c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.args;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
  }
  std::string cmd =
      ZIBO_RUN_PREFIX "'" + build_dir() + "/iconpng' '" + dir + "/err' pic 0 0 1 1 16 out.png 2>/dev/null";
  // The error file is passed as the archive; only the exit status is checked, since its messages
  // are dropped.
  EXPECT_EQ(WEXITSTATUS(system(cmd.c_str())), 1) << "not an archive";
}

}  // namespace
