// The maker's mascot and logo of the intro: drawn from maker.txt, centred, readable on black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "art.h"
#include "built_pictures.h"
#include "gfxset.h"
#include "image.h"

namespace {

double lin(int v) {
  double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// Contrast ratio of a colour against the intro's black screen.
double on_black(uint32_t c) {
  return (0.2126 * lin(red(c)) + 0.7152 * lin(green(c)) + 0.0722 * lin(blue(c)) + 0.05) / 0.05;
}

// Centre column of what a player sees of a picture on black (pixels at 1.5:1 or more).
double seen_centre(const Image &img) {
  int lo = img.w, hi = -1;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (img.get(x, y) != KEY && on_black(img.get(x, y)) >= 1.5) lo = std::min(lo, x), hi = std::max(hi, x);
  return (lo + hi) / 2.0;
}

TEST(MakerPictures, MascotAndLogoStandCentredOnTheScreen) {
  const Image &tumo = built_pictures().at("ks-tumo"), &logo = built_pictures().at("ks-logo");
  ASSERT_EQ(tumo.w, 64);
  // the mascot's path is centred on x 160, the logo rests at (320 - width) / 2
  const int tumo_left = 160 - tumo.w / 2, logo_rest = (320 - logo.w) / 2;  // halves rounded down
  EXPECT_NEAR(tumo_left + seen_centre(tumo), 160.0, 1.5);
  EXPECT_NEAR(logo_rest + seen_centre(logo), 160.0, 1.5);
}

TEST(MakerPictures, KiteTailReadsOnBlack) {
  // Under the kite the tail runs to the right up to the subline's first letter: every pixel of
  // it, string and bows, stands at 3:1 or more on the black screen, so nothing floats loose.
  const Image &logo = built_pictures().at("ks-logo");
  int kite_foot = 31, letters = logo.w, seen = 0;
  for (int y = kite_foot; y < logo.h; y++)
    for (int x = 0; x < logo.w; x++)
      if (logo.get(x, y) == 0x0C1424) letters = std::min(letters, x);  // the subline's outline
  ASSERT_LT(letters, logo.w);
  for (int y = kite_foot; y < logo.h; y++)
    for (int x = 0; x < letters; x++) {
      uint32_t c = logo.get(x, y);
      if (c == KEY) continue;
      seen++;
      EXPECT_GE(on_black(c), 3.0) << x << "," << y;
    }
  EXPECT_GT(seen, 60) << "the tail should run a long way under the wordmark";
}

TEST(MakerPictures, MissingMakerArtIsRefusedByName) {
  GfxSources src;
  const char *files[7] = {"glyphs5x7.txt", "robot.txt", "hero.txt", "palette.txt",
                          "places.txt",    "tiles.txt", "maker.txt"};
  for (int i = 0; i < 7; i++) {
    src.name[i] = files[i];
    std::string err;
    ASSERT_TRUE(read_text(std::string(GFX_ASSETS) + "/" + files[i], src.text[i], err)) << err;
  }
  std::string &maker = src.text[6];
  size_t at = maker.find("picture logo-N ");
  ASSERT_NE(at, std::string::npos);
  maker.replace(at, 15, "picture logo-X ");
  std::vector<std::pair<std::string, Image>> out;
  std::string err;
  EXPECT_FALSE(build_from_sources(src, out, err));
  EXPECT_NE(err.find("maker.txt"), std::string::npos) << err;
  EXPECT_NE(err.find("logo-N"), std::string::npos) << err;
}

}  // namespace
