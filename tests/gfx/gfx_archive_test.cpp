// Checks the built graphics archive as the game reads it: zlib entries, SDL_LoadBMP, 5-6-5 pixels.
#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts.h"
#include "image.h"
#include "pictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The top byte is widened to uint32_t before its 24-bit shift so it never lands in int's sign bit;
// bytes 01 02 00 00 give 0x0201.
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Unpacks every entry of a KSA archive; empty when the file is missing or malformed.
std::map<std::string, Bytes> read_archive(const char *path) {
  // The layout read here: "KSA" in bytes 0 to 2, the entry count minus one in byte 3, then one
  // 44-byte directory record per entry.
  std::map<std::string, Bytes> out;
  std::ifstream in(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 4 || std::memcmp(file.data(), "KSA", 3) != 0) return out;
  // Byte 3 is count minus one: 0 means one entry, 255 means 256.
  size_t count = size_t(file[3]) + 1;
  // The whole directory must fit: 31 entries need 4 + 44 * 31 = 1368 bytes.
  if (file.size() < 4 + 44 * count) return {};
  for (size_t i = 0; i < count; i++) {
    const uint8_t *e = file.data() + 4 + 44 * i;
    // Each record has its name at offset 0, capped by strnlen at 31 bytes, then the data offset at
    // 32, the unpacked size at 36 and the packed size at 40.
    std::string name(reinterpret_cast<const char *>(e), strnlen(reinterpret_cast<const char *>(e), 31));
    uint32_t off = le32(e + 32), size = le32(e + 36), packed = le32(e + 40);
    // The sum is taken in 64 bits so a large offset plus a large packed size cannot wrap past 2^32
    // and slip through the check.
    if (off + uint64_t(packed) > file.size()) return {};
    Bytes data(size);
    uLongf len = size;
    // Any zlib failure or a result shorter than the recorded size throws the whole archive away,
    // so a test sees an empty map rather than part of one.
    if (uncompress(data.data(), &len, file.data() + off, packed) != Z_OK || len != size) return {};
    out[name] = data;
  }
  return out;
}

struct SurfaceFree {
  void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// SDL_LoadBMP_RW returns null when the bytes are no readable BMP, which leaves the Surface empty;
// the final 1 makes SDL close the memory stream.
Surface load_bmp(const Bytes &b) { return Surface(SDL_LoadBMP_RW(SDL_RWFromConstMem(b.data(), int(b.size())), 1)); }

uint16_t pixel(const SDL_Surface *s, int x, int y) {
  // Rows are stepped by pitch, not by 2 * w, since SDL may pad each row; the surface must hold
  // 16-bit pixels.
  return reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(s->pixels) + y * s->pitch)[x];
}

// True when every pixel of the rectangle is the colour key (or, with want_key false, none is).
bool all_pixels(const SDL_Surface *s, int x0, int y0, int w, int h, bool want_key) {
  // Stops at the first pixel that breaks the rule; an empty rectangle counts as true either way.
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++)
      if ((pixel(s, x, y) == 0xF81F) != want_key) return false;
  return true;
}

class GfxArchive : public ::testing::Test {
 protected:
  // The archive is read once for the whole suite and shared by its tests; a missing or malformed
  // file leaves the map empty.
  static void SetUpTestSuite() { entries = new std::map<std::string, Bytes>(read_archive(GFX_ARCHIVE)); }
  static void TearDownTestSuite() { delete entries; }
  // Entries are stored under the picture's name plus ".bmp"; a missing one gives an empty Surface,
  // which the tests assert on.
  static Surface picture(const std::string &name) {
    auto it = entries->find(name + ".bmp");
    return it == entries->end() ? Surface() : load_bmp(it->second);
  }
  static std::map<std::string, Bytes> *entries;
};
std::map<std::string, Bytes> *GfxArchive::entries = nullptr;

struct Entry {
  const char *name;
  int w, h;
};

// Every expected entry with its width and height; ks-logo is left out here because its own test
// checks its size.
const Entry kEntries[] = {
    {"zibo-tiles-1", 144, 64},    {"zibo-tiles-2", 144, 64},    {"zibo-tiles-0", 144, 64},
    {"zibo-texturen", 528, 64},   {"zibo-texturen2", 528, 64},  {"zibo-texturen3", 528, 64},
    {"fontbig", 32, 3040},        {"fontmedium", 16, 1520},     {"fontsmall", 400, 8},
    {"zibo-anim", 64, 48},        {"trans16x16", 16, 16},       {"scrbrd", 104, 24},
    {"ks-tumo", 64, 64},          {"zibo-title", 320, 240},     {"zibo-letsgo", 320, 240},
    {"zibo-gameover", 320, 240},  {"zibo-paused", 320, 240},    {"zibo-top", 320, 48},
    {"zibo-title2", 320, 240},    {"zibo-letsgo2", 320, 240},   {"zibo-gameover2", 320, 240},
    {"zibo-paused2", 320, 240},   {"zibo-top2", 320, 48},       {"zibo-title3", 320, 240},
    {"zibo-letsgo3", 320, 240},   {"zibo-gameover3", 320, 240}, {"zibo-paused3", 320, 240},
    {"zibo-top3", 320, 48},       {"zibo-backdrop", 336, 896},  {"zibo-backdrop2", 336, 896},
    {"zibo-backdrop3", 336, 896},
};

TEST_F(GfxArchive, EveryEntryIsA565PictureOfItsSize) {
  ASSERT_FALSE(entries->empty()) << "cannot read " << GFX_ARCHIVE;
  for (const Entry &e : kEntries) {
    SCOPED_TRACE(e.name);
    Surface s = picture(e.name);
    ASSERT_TRUE(s) << "missing or unreadable";
    EXPECT_EQ(s->format->BitsPerPixel, 16);
    EXPECT_EQ(s->format->Rmask, 0xF800u);
    EXPECT_EQ(s->format->Gmask, 0x07E0u);
    EXPECT_EQ(s->format->Bmask, 0x001Fu);
    EXPECT_EQ(s->w, e.w);
    EXPECT_EQ(s->h, e.h);
  }
  Surface logo = picture("ks-logo");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->format->BitsPerPixel, 16);
  EXPECT_EQ(logo->format->Rmask, 0xF800u);
  // The count is this table plus the logo, so any entry the archive holds beyond them fails the
  // test.
  EXPECT_EQ(entries->size(), std::size(kEntries) + 1) << "unexpected extra entries";
}

TEST_F(GfxArchive, LogoStopsExactlyAtItsRestPosition) {
  Surface logo = picture("ks-logo");
  ASSERT_TRUE(logo);
  // rest is the left edge of the centred logo: a width of 256 gives (320 - 256) / 2 = 32, and 360
  // - 32 = 328 is a multiple of 4.
  int rest = (320 - logo->w) / 2;
  EXPECT_EQ((360 - rest) % 4, 0) << "width " << logo->w;
  EXPECT_LE(logo->w, 320);
  EXPECT_LE(logo->h, 116) << "logo would reach into the mascot's path";
  EXPECT_FALSE(all_pixels(logo.get(), 0, 0, logo->w, logo->h, true));
  EXPECT_TRUE(logo_width_ok(256));
  EXPECT_FALSE(logo_width_ok(250));  // rest 35: 360 - 35 is odd
  EXPECT_FALSE(logo_width_ok(244));  // rest 38: 322 is not a multiple of 4
}

TEST_F(GfxArchive, TopBarIsOpaqueExceptTheBackgroundStrip) {
  for (const char *name : {"zibo-top", "zibo-top2", "zibo-top3"}) {
    SCOPED_TRACE(name);
    Surface s = picture(name);
    ASSERT_TRUE(s);
    // In each bar only the 192 by 16 block at x 128, y 32 is all key; the top 32 rows and the
    // first 128 columns of the last 16 rows must be fully opaque.
    EXPECT_TRUE(all_pixels(s.get(), 128, 32, 192, 16, true));
    EXPECT_TRUE(all_pixels(s.get(), 0, 0, 320, 32, false));
    EXPECT_TRUE(all_pixels(s.get(), 0, 32, 128, 16, false));
  }
}

// Pictures drawn without a colour key, or over last frame's pixels, must not hold magenta.
TEST_F(GfxArchive, UnkeyedPicturesAndTileFacesHaveNoMagenta) {
  for (const char *name :
       {"zibo-title", "zibo-letsgo", "zibo-gameover", "zibo-paused", "zibo-title2", "zibo-letsgo2", "zibo-gameover2",
        "zibo-paused2", "zibo-title3", "zibo-letsgo3", "zibo-gameover3", "zibo-paused3", "zibo-texturen",
        "zibo-texturen2", "zibo-texturen3", "zibo-backdrop", "zibo-backdrop2", "zibo-backdrop3"}) {
    SCOPED_TRACE(name);
    Surface s = picture(name);
    ASSERT_TRUE(s);
    EXPECT_TRUE(all_pixels(s.get(), 0, 0, s->w, s->h, false));
  }
  for (const char *name : {"zibo-tiles-0", "zibo-tiles-1", "zibo-tiles-2"}) {
    SCOPED_TRACE(name);
    Surface s = picture(name);
    ASSERT_TRUE(s);
    // Tile sheets keep their faces in rows 0 to 31, nine 16-pixel explosion cells in row 32 and
    // dissolve cells in row 48.
    EXPECT_TRUE(all_pixels(s.get(), 0, 0, 144, 32, false)) << "tile faces must cover their cell";
    for (int f = 0; f < 9; f++) {  // explosion frames: a keyed picture with something in it
      EXPECT_FALSE(all_pixels(s.get(), 16 * f, 32, 16, 16, true)) << "explosion " << f;
      EXPECT_FALSE(all_pixels(s.get(), 16 * f, 32, 16, 16, false)) << "explosion " << f;
    }
    for (int f = 0; f < 4; f++) {  // dissolve frames are drawn over the background
      EXPECT_FALSE(all_pixels(s.get(), 16 * f, 48, 16, 16, true)) << "dissolve " << f;
    }
    // Only dissolve cell 1 is required to hold a transparent pixel.
    EXPECT_FALSE(all_pixels(s.get(), 16, 48, 16, 16, false)) << "dissolve frames need transparent parts";
  }
}

TEST_F(GfxArchive, OverlaysHaveTransparentHolesAndVisiblePixels) {
  for (const char *name : {"trans16x16", "zibo-anim", "scrbrd", "ks-tumo"}) {
    SCOPED_TRACE(name);
    Surface s = picture(name);
    ASSERT_TRUE(s);
    EXPECT_FALSE(all_pixels(s.get(), 0, 0, s->w, s->h, true));
    EXPECT_FALSE(all_pixels(s.get(), 0, 0, s->w, s->h, false));
  }
  Surface robot = picture("zibo-anim");
  ASSERT_TRUE(robot);
  // Row 0 of the robot sheet holds the four 16 by 16 facing cells, and each must show something.
  for (int dir = 0; dir < 4; dir++) EXPECT_FALSE(all_pixels(robot.get(), 16 * dir, 0, 16, 16, true)) << dir;
}

// Characters that the game's texts give to each font.
const char kMediumLargeChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!,.:%+-()/?*'";
// The same characters in another order, without the apostrophe.
const char kSmallChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!,.+-%:?*/()";

TEST_F(GfxArchive, ColumnFontsHaveEveryGlyphAndAnEmptyEndMarker) {
  struct Font {
    const char *name;
    int cell;
  };
  // Column fonts stack one cell per character from space down: 'A' (65) in fontbig starts at y (65
  // - 32) * 32 = 1056, and 3040 / 32 = 95 cells reach '~' (126), whose cell must stay empty.
  for (Font f : {Font{"fontmedium", 16}, Font{"fontbig", 32}}) {
    SCOPED_TRACE(f.name);
    Surface s = picture(f.name);
    ASSERT_TRUE(s);
    for (const char *c = kMediumLargeChars; *c; c++)
      EXPECT_FALSE(all_pixels(s.get(), 0, (*c - 32) * f.cell, f.cell, f.cell, true)) << "no glyph for " << *c;
    EXPECT_TRUE(all_pixels(s.get(), 0, ('~' - 32) * f.cell, f.cell, f.cell, true)) << "'~' must not show";
    EXPECT_TRUE(all_pixels(s.get(), 0, 0, f.cell, f.cell, true)) << "space must be empty";
  }
}

TEST_F(GfxArchive, SmallFontHasEveryGlyphInTheGameOrder) {
  Surface s = picture("fontsmall");
  ASSERT_TRUE(s);
  for (const char *c = kSmallChars; *c; c++) {
    // fontsmall is 400 pixels wide in 8-pixel cells, so a slot must lie in 0 to 49.
    int g = small_glyph((unsigned char)*c);
    ASSERT_GE(g, 0);
    ASSERT_LT(g, 50);
    EXPECT_FALSE(all_pixels(s.get(), g * 8, 0, 8, 8, true)) << "no glyph for " << *c;
  }
  // The game draws each character of the generator's order from that character's slot.
  for (int i = 0; i < SMALL_GLYPH_SLOTS; i++) {
    // The reverse mapping: each non-space character of SMALL_GLYPH_ORDER must lead back to its own
    // slot index.
    if (SMALL_GLYPH_ORDER[i] != ' ') {
      EXPECT_EQ(small_glyph((unsigned char)SMALL_GLYPH_ORDER[i]), i) << i;
    }
  }
  // With 2-byte pixels, offset 2 * 8 is where glyph 1 starts, and 16 bytes cover 8 pixels, so only
  // the top row of glyphs 0 and 1 is compared.
  EXPECT_NE(0, std::memcmp(s->pixels, static_cast<uint8_t *>(s->pixels) + 2 * 8, 16)) << "glyphs 0 and 1 look the same";
}

// The encoder itself: odd widths need row padding, and rows are stored bottom-up.
TEST(GfxEncoder, BmpRoundTripsThroughSdlForOddWidths) {
  // Widths 1, 3, 5 and 7 give rows of 2, 6, 10 and 14 bytes that must be padded to a multiple of
  // 4; width 2 needs no padding.
  for (int w : {1, 2, 3, 5, 7}) {
    SCOPED_TRACE(w);
    Image img(w, 3);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < w; x++) img.set(x, y, rgb(x * 40, y * 100, 255 - x * 30));
    img.set(0, 1, KEY);
    Bytes bmp = encode_bmp565(img);
    Surface s = load_bmp(bmp);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->w, w);
    ASSERT_EQ(s->h, 3);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < w; x++) EXPECT_EQ(pixel(s.get(), x, y), to565(img.get(x, y))) << x << "," << y;
    EXPECT_EQ(pixel(s.get(), 0, 1), 0xF81F);
  }
}

TEST(GfxEncoder, OnlyTheKeyBecomesMagenta) {
  EXPECT_EQ(to565(KEY), 0xF81F);
  // These colours lie next to magenta, so each must come out as a 5-6-5 value other than 0xF81F.
  for (uint32_t near : {0xFF00FEu, 0xF800F8u, 0xFC03FCu}) EXPECT_NE(to565(near), 0xF81F) << std::hex << near;
  EXPECT_EQ(to565(0xFFFFFF), 0xFFFF);
  EXPECT_EQ(to565(0x000000), 0x0000);
}

TEST(GfxSources, MalformedSourcesAreRejectedWithTheirLine) {
  // One fixed temp path is rewritten for every case and removed at the end.
  std::string path = ::testing::TempDir() + "gfx_bad_source.txt";
  struct Case {
    const char *text;
    const char *where;
  };
  const Case cases[] = {
      {"glyph 'A'\n.....\n..#..\n", ":1:"},                                     // too few rows
      {"glyph 'A'\n.....\n.....\n..x..\n.....\n.....\n.....\n.....\n", ":4:"},  // bad ink
  };
  for (const Case &c : cases) {
    std::ofstream(path) << c.text;
    GlyphSet g;
    std::string err;
    EXPECT_FALSE(load_glyphs(path, g, err));
    EXPECT_NE(err.find(c.where), std::string::npos) << err;
  }
  // Row 2 of the picture, the file's sixth line, holds Z, which palette p does not define.
  std::ofstream(path) << "palette p\n. key\nK 000000\npicture x 3 2 p\n.K.\n.Z.\n";
  std::map<std::string, Image> art;
  std::string err;
  EXPECT_FALSE(load_art(path, art, err));
  EXPECT_NE(err.find(":6:"), std::string::npos) << err;
  std::remove(path.c_str());
}

TEST(GfxSources, ShippedSourcesCoverAllPrintableCharacters) {
  GlyphSet g;
  std::string err;
  ASSERT_TRUE(load_glyphs(std::string(GFX_ASSETS) + "/glyphs5x7.txt", g, err)) << err;
  // Every printable ASCII code from 32 to 126 must have a glyph in the shipped source.
  for (int c = 32; c <= 126; c++) EXPECT_TRUE(g.has(c)) << char(c);
}

}  // namespace
