// Scaling filters: each filter against a plain per-pixel model of its rule, plus the cases
// that pin the rules down (edges, masks, placement, nothing written outside the area).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "platform/gfx.h"
#include "platform/scaling.h"
#include "test_util.h"

namespace {

// Value every display pixel starts with, so expect_display can tell pixels a filter wrote from
// those it left alone; any write outside the 640 x 480 area shows up as a mismatch.
const Uint16 SENTINEL = 0x1234;

// The clear per-pixel form of every filter, for 5-6-5 pixels. The output is a 640 x 480
// picture; the filters must produce exactly it.
typedef std::vector<Uint16> Picture;

// Builds the expected 640 x 480 picture from a 320 x 240 source, one method per filter; each
// source pixel (x, y) fills output pixels 2x..2x+1 by 2y..2y+1.
struct Model {
  SDL_Surface *src;
  Picture out = Picture(640 * 480, 0);
  explicit Model(SDL_Surface *s) : src(s) {}
  Uint16 p(int x, int y) const { return pixel_at(src, x, y); }
  Uint16 &o(int x, int y) { return out[y * 640 + x]; }
  // Masks both pixels before adding, then halves the sum; for example, avg(0xFFFF, 0xFFFF, 0xF7DF)
  // = (0xF7DF + 0xF7DF) >> 1 = 0xF7DF, the blended value OneColourFrames expects.
  static Uint16 avg(Uint16 a, Uint16 b, uint32_t mask) { return (Uint16)(((a & mask) + (b & mask)) >> 1); }

  void simple() {
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++)
        o(2 * x, 2 * y) = o(2 * x + 1, 2 * y) = o(2 * x, 2 * y + 1) = o(2 * x + 1, 2 * y + 1) = p(x, y);
  }
  void scale2x() {
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        Uint16 e = p(x, y);
        // Neighbours beyond the frame edge are replaced by the centre pixel e, so edge pixels
        // compare equal to it and take fewer of the corner rules.
        Uint16 b = y > 0 ? p(x, y - 1) : e, h = y < 239 ? p(x, y + 1) : e;
        Uint16 d = x > 0 ? p(x - 1, y) : e, f = x < 319 ? p(x + 1, y) : e;
        Uint16 e0 = e, e1 = e, e2 = e, e3 = e;
        // Corners change only when the vertical and the horizontal neighbour pairs both differ; a
        // uniform run in either direction keeps all four quarters equal to e.
        if (b != h && d != f) {
          if (d == b) e0 = d;
          if (b == f) e1 = f;
          if (d == h) e2 = d;
          if (h == f) e3 = f;
        }
        o(2 * x, 2 * y) = e0;
        o(2 * x + 1, 2 * y) = e1;
        o(2 * x, 2 * y + 1) = e2;
        o(2 * x + 1, 2 * y + 1) = e3;
      }
  }
  void bilinear() {
    const uint32_t H = 0xF7DF;
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        Uint16 P = p(x, y);
        // Interior pixels blend right, down and diagonally; the last column and last row have no
        // right or lower neighbour, so their copies repeat P or blend in one direction only.
        if (x < 319 && y < 239) {
          Uint16 Q = p(x + 1, y), U = p(x, y + 1), V = p(x + 1, y + 1);
          o(2 * x, 2 * y) = P;
          o(2 * x + 1, 2 * y) = avg(P, Q, H);
          o(2 * x, 2 * y + 1) = avg(P, U, H);
          o(2 * x + 1, 2 * y + 1) = avg(avg(P, Q, H), avg(U, V, H), H);
        } else if (y < 239) {
          o(638, 2 * y) = o(639, 2 * y) = P;
          o(638, 2 * y + 1) = o(639, 2 * y + 1) = avg(P, p(x, y + 1), H);
        } else if (x < 319) {
          o(2 * x, 478) = o(2 * x, 479) = P;
          o(2 * x + 1, 478) = o(2 * x + 1, 479) = avg(P, p(x + 1, y), H);
        } else {
          // The bottom-right source pixel fills its 2 x 2 block unblended.
          o(638, 478) = o(639, 478) = o(638, 479) = o(639, 479) = P;
        }
      }
  }
  void scanline() {
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        o(2 * x, 2 * y) = o(2 * x + 1, 2 * y) = p(x, y);
        // Odd output rows are a darkened copy; for example, 0xFFFF & 0x8410 = 0x8410, shifted
        // right by 2 gives 0x2104, as in ScalingTest.ScanlineValues.
        o(2 * x, 2 * y + 1) = o(2 * x + 1, 2 * y + 1) = (Uint16)((p(x, y) & 0x8410) >> 2);
      }
  }
  void blur() {
    const uint32_t K = 0xF7DE;
    auto k = [&](int x, int y) { return (uint32_t)(p(x, y) & K); };
    // Main blur area stops one short in each direction (x < 319, y < 239), so it covers output
    // rows up to 477 and columns up to 637; the loops below fill the rest.
    for (int y = 0; y < 239; y++)
      for (int x = 0; x < 319; x++) {
        o(2 * x, 2 * y) = p(x, y);
        o(2 * x + 1, 2 * y) = (Uint16)((k(x, y) + k(x + 1, y)) >> 1);
        o(2 * x, 2 * y + 1) = (Uint16)((k(x, y) + k(x, y + 1)) >> 1);
        // The lower-right quarter blends the right and the lower neighbour, not the pixel itself.
        o(2 * x + 1, 2 * y + 1) = (Uint16)((k(x + 1, y) + k(x, y + 1)) >> 1);
      }
    // Column 638 takes the last source column unblended, one output row per source row.
    for (int y = 0; y < 239; y++) {
      o(638, 2 * y) = p(319, y);
      o(638, 2 * y + 1) = p(319, y + 1);
    }
    // Row 479 comes from source row 239, blended horizontally like the first output row of each
    // block.
    for (int x = 0; x < 319; x++) {
      o(2 * x, 479) = p(x, 239);
      o(2 * x + 1, 479) = (Uint16)((k(x, 239) + k(x + 1, 239)) >> 1);
    }
    o(638, 479) = p(319, 239);
    // The rule leaves column 639 and row 478 open: they repeat their neighbours.
    for (int y = 0; y < 480; y++) o(639, y) = o(638, y);
    for (int x = 0; x < 640; x++) o(x, 478) = o(x, 479);
  }
};

class ScalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filters work on these globals, so each test saves them and TearDown restores them; aabuf
    // is cleared so a filter that needs a work buffer sets up its own.
    saved_screen = screen;
    saved_fscreen = fscreen;
    saved_w = full_width;
    saved_h = full_height;
    saved_aabuf = aabuf;
    aabuf = nullptr;
    full_width = 640;
    full_height = 480;
    screen = make_surface(320, 240, 0);
  }
  void TearDown() override {
    SDL_FreeSurface(screen);
    if (fscreen) SDL_FreeSurface(fscreen);
    free(aabuf);
    screen = saved_screen;
    fscreen = saved_fscreen;
    aabuf = saved_aabuf;
    full_width = saved_w;
    full_height = saved_h;
  }
  void make_display(int w, int h) {
    if (fscreen) SDL_FreeSurface(fscreen);
    // A fresh display filled with the sentinel, so each filter run starts from a known surface.
    fscreen = make_surface(w, h, SENTINEL);
  }
  // Source filled from a small palette (many equal neighbours, as in real frames) or with
  // any 16-bit values.
  void random_frame(unsigned seed, int colours) {
    // Fixed seeds keep frames repeatable; a palette of 2 to 4 colours gives the equal neighbours
    // that Scale2X's corner rules test, while colours 0 gives arbitrary values.
    std::mt19937 rng(seed);
    Uint16 palette[4] = {0x0000, 0xFFFF, 0xF800, 0x07E0};
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) set_pixel(screen, x, y, colours ? palette[rng() % colours] : (Uint16)rng());
  }
  // The display holds the model's picture at row top, and the sentinel everywhere else.
  void expect_display(const Model &m, int top) {
    int wrong = 0;
    // Stops after five wrong pixels, so one broken filter does not flood the log.
    for (int y = 0; y < fscreen->h && wrong < 5; y++)
      for (int x = 0; x < fscreen->w && wrong < 5; x++) {
        // Only columns below 640 are expected to be written; wider displays must keep the sentinel
        // to the right.
        bool inside = x < 640 && y >= top && y < top + 480;
        Uint16 want = inside ? m.out[(y - top) * 640 + x] : SENTINEL;
        if (pixel_at(fscreen, x, y) != want) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel_at(fscreen, x, y) << ", want "
                        << want;
          wrong++;
        }
      }
  }
  SDL_Surface *saved_screen, *saved_fscreen;
  int32_t saved_w, saved_h;
  void *saved_aabuf;
};

struct FilterCase {
  const char *name;
  void (*filter)(void);
  void (Model::*model)();
  // For a 960-row display this is row (960 - 480) / 2 = 240.
  bool centred;  // placed at row (h - 480) / 2 instead of row 0
};

// Each filter runs against a model method through a member pointer, so every test covers all five
// filters the same way.
const FilterCase kFilters[] = {
    {"SIMPLE", zoom2, &Model::simple, false},
    {"SCALE2X", Scale2X, &Model::scale2x, false},
    {"BILINEAR AA", Bilinear2, &Model::bilinear, false},
    {"SCANLINE", Scanline2x, &Model::scanline, false},
    {"BLUR", antiAlias2, &Model::blur, true},
};

TEST_F(ScalingTest, EveryFilterMatchesItsModelOnRandomFrames) {
  for (const FilterCase &f : kFilters) {
    for (int colours : {2, 3, 4, 0}) {
      SCOPED_TRACE(std::string(f.name) + " colours " + std::to_string(colours));
      random_frame(17 + colours, colours);
      make_display(640, 480);
      f.filter();
      Model m(screen);
      (m.*f.model)();
      expect_display(m, 0);
    }
  }
}

TEST_F(ScalingTest, DoubleSizeDisplayPlacementAndNothingPastColumn639) {
  // The display is twice the needed size; the centred filter must land at row 240, and every other
  // filter at row 0.
  full_width = 1280;
  full_height = 960;
  for (const FilterCase &f : kFilters) {
    SCOPED_TRACE(f.name);
    random_frame(5, 3);
    make_display(1280, 960);
    f.filter();
    Model m(screen);
    (m.*f.model)();
    expect_display(m, f.centred ? 240 : 0);
  }
}

TEST_F(ScalingTest, SourceRowsFollowThePitch) {
  // A source whose rows are longer than its 320 pixels: the filters must step by the pitch.
  std::vector<Uint16> pixels(352 * 240, 0xABCD);
  // Pitch is 352 * 2 = 704 bytes per row; random_frame writes only x < 320, so columns 320..351
  // must still hold 0xABCD afterwards, proving no filter writes into the padding.
  SDL_Surface *wide = SDL_CreateRGBSurfaceFrom(pixels.data(), 320, 240, 16, 352 * 2, 0xF800, 0x07E0, 0x001F, 0);
  SDL_Surface *plain = screen;
  // The padded surface takes the place of screen for the filters; the plain one is put back before
  // TearDown frees screen.
  screen = wide;
  random_frame(9, 3);
  for (const FilterCase &f : kFilters) {
    SCOPED_TRACE(f.name);
    make_display(640, 480);
    f.filter();
    Model m(screen);
    (m.*f.model)();
    expect_display(m, 0);
  }
  for (int y = 0; y < 240; y++)
    for (int x = 320; x < 352; x++) ASSERT_EQ(pixels[y * 352 + x], 0xABCD);
  screen = plain;
  SDL_FreeSurface(wide);
}

TEST_F(ScalingTest, OneColourFrames) {
  // On a one-colour frame, blended pixels show the mask alone: 0xFFFF for filters that copy,
  // 0xF7DF for bilinear, 0xF7DE for blur.
  SDL_FillRect(screen, nullptr, 0xFFFF);
  struct {
    void (*filter)(void);
    Uint16 blended;
  } cases[] = {{zoom2, 0xFFFF}, {Scale2X, 0xFFFF}, {Bilinear2, 0xF7DF}, {antiAlias2, 0xF7DE}};
  for (auto &c : cases) {
    make_display(640, 480);
    c.filter();
    EXPECT_EQ(pixel_at(fscreen, 0, 0), 0xFFFF);
    EXPECT_EQ(pixel_at(fscreen, 1, 0), c.blended);
    // Pixel (101, 201) is an odd-column, odd-row quarter, the double blend in the bilinear model.
    EXPECT_EQ(pixel_at(fscreen, 101, 201), c.blended);
  }
  make_display(640, 480);
  Bilinear2();
  // Column 639 is an edge copy in bilinear, so it keeps 0xFFFF unblended.
  EXPECT_EQ(pixel_at(fscreen, 639, 0), 0xFFFF);
}

TEST_F(ScalingTest, Scale2xKeepsAOnePixelLineTwoWide) {
  SDL_FillRect(screen, nullptr, 0x001F);
  // At x = 100 the left and right neighbours are equal, and at x = 99 and x = 101 the upper and
  // lower ones are, so no corner rule fires and the line doubles to columns 200 and 201.
  for (int y = 0; y < 240; y++) set_pixel(screen, 100, y, 0xFFE0);
  make_display(640, 480);
  Scale2X();
  for (int y = 0; y < 480; y += 37) {
    EXPECT_EQ(pixel_at(fscreen, 199, y), 0x001F);
    EXPECT_EQ(pixel_at(fscreen, 200, y), 0xFFE0);
    EXPECT_EQ(pixel_at(fscreen, 201, y), 0xFFE0);
    EXPECT_EQ(pixel_at(fscreen, 202, y), 0x001F);
  }
}

TEST_F(ScalingTest, ScanlineValues) {
  struct {
    Uint16 in, dark;
  } cases[] = {{0x7BEF, 0x0000}, {0x8410, 0x2104}, {0xFFFF, 0x2104}, {0xF800, 0x2000}, {0x0000, 0x0000}};
  for (auto &c : cases) {
    SDL_FillRect(screen, nullptr, c.in);
    make_display(640, 480);
    Scanline2x();
    EXPECT_EQ(pixel_at(fscreen, 7, 10), c.in);
    EXPECT_EQ(pixel_at(fscreen, 7, 11), c.dark) << std::hex << c.in;
  }
}

TEST_F(ScalingTest, MasksFollowTheFormat) {
  // Masks come from the surface's channel layout: 5-6-5 with red and blue swapped gives the same
  // blur and scanline masks, while 5-5-5 gives different ones.
  SDL_Surface *rgb565 = make_surface(4, 4, 0);
  EXPECT_EQ(half_mask(rgb565->format), 0xF7DF);
  EXPECT_EQ(blur_mask(rgb565->format), 0xF7DE);
  EXPECT_EQ(scanline_mask(rgb565->format), 0x8410);
  SDL_Surface *rgb555 = SDL_CreateRGBSurface(0, 4, 4, 16, 0x7C00, 0x03E0, 0x001F, 0);
  EXPECT_EQ(blur_mask(rgb555->format), 0xFBDE);
  EXPECT_EQ(half_mask(rgb555->format), 0xFBDF);
  EXPECT_EQ(scanline_mask(rgb555->format), 0x4210);
  SDL_Surface *bgr565 = SDL_CreateRGBSurface(0, 4, 4, 16, 0x001F, 0x07E0, 0xF800, 0);
  EXPECT_EQ(blur_mask(bgr565->format), 0xF7DE);
  EXPECT_EQ(scanline_mask(bgr565->format), 0x8410);
  SDL_FreeSurface(rgb565);
  SDL_FreeSurface(rgb555);
  SDL_FreeSurface(bgr565);
}

TEST_F(ScalingTest, BlurWithoutWorkBufferShowsTheFrameDoubled) {
  // No size to allocate the work buffer for: the frame must still be presented.
  full_width = 0;
  random_frame(3, 0);
  make_display(640, 480);
  antiAlias2();
  EXPECT_EQ(aabuf, nullptr);
  Model m(screen);
  m.simple();
  expect_display(m, 0);
}

TEST_F(ScalingTest, TooSmallDisplayIsLeftAlone) {
  random_frame(4, 0);
  for (const FilterCase &f : kFilters) {
    SCOPED_TRACE(f.name);
    make_display(320, 240);
    f.filter();
    // On a 320 x 240 display SIMPLE doubles the top-left quarter, so output (319, 239) comes from
    // source (159, 119); every other filter leaves the display untouched.
    if (f.filter == zoom2) {
      // SIMPLE handles any size: it doubles what fits.
      EXPECT_EQ(pixel_at(fscreen, 319, 239), pixel_at(screen, 159, 119));
    } else {
      EXPECT_EQ(pixel_at(fscreen, 319, 239), SENTINEL);
      EXPECT_EQ(pixel_at(fscreen, 0, 0), SENTINEL);
    }
  }
}

}  // namespace
