// Readability of the pictures for every player: palette colours only, tile faces that stand
// out from every background, tiles told apart by shape and under colour-vision deficiency
// simulations, closed letter counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "art.h"
#include "built_pictures.h"
#include "gfxset.h"
#include "image.h"
#include "pictures.h"

namespace {

using Set = PictureSet;

const Set &pictures() { return built_pictures(); }

double lin(int v) {
  double s = v / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

int delin(double v) {
  v = std::clamp(v, 0.0, 1.0);
  double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return int(std::lround(s * 255));
}

double luminance(uint32_t c) { return 0.2126 * lin(red(c)) + 0.7152 * lin(green(c)) + 0.0722 * lin(blue(c)); }

double contrast(uint32_t a, uint32_t b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a colour looks to a viewer: as is, in greyscale, or through the simulation matrices
// for protanopia, deuteranopia and tritanopia of Machado, Oliveira and Fernandes (2009) at
// severity 1.0, applied to linear RGB.
enum View { NORMAL, GREY, PROTAN, DEUTAN, TRITAN };
const char *kViewNames[] = {"normal", "greyscale", "protanopia", "deuteranopia", "tritanopia"};
const double kMachado[3][3][3] = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
};

uint32_t seen_as(uint32_t c, View v) {
  if (v == NORMAL) return c;
  if (v == GREY) {
    int y = delin(luminance(c));
    return rgb(y, y, y);
  }
  const double(*m)[3] = kMachado[v - PROTAN];
  double in[3] = {lin(red(c)), lin(green(c)), lin(blue(c))}, out[3];
  for (int i = 0; i < 3; i++) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
  return rgb(delin(out[0]), delin(out[1]), delin(out[2]));
}

struct Lab {
  double l, a, b;
};

Lab lab(uint32_t c) {
  double r = lin(red(c)), g = lin(green(c)), b = lin(blue(c));
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * b,
         z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double delta_e(uint32_t p, uint32_t q) {
  Lab a = lab(p), b = lab(q);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

// What the eye takes as a tile's face: the colour that covers most of its 16 x 16 cell,
// leaving out near-black outline ink (luminance under 0.02). Ink covering half the cell or
// more counts as the face itself, so a dark tile cannot hide behind its outline.
uint32_t face_colour(const Image &img, int x0, int y0) {
  std::map<uint32_t, int> n;
  int ink = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      uint32_t c = img.get(x0 + x, y0 + y);
      if (luminance(c) < 0.02) ink++;
      n[c]++;
    }
  if (ink < 128)
    for (auto it = n.begin(); it != n.end();) it = luminance(it->first) < 0.02 ? n.erase(it) : std::next(it);
  return std::max_element(n.begin(), n.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
}

// The still pictures of the tile kinds a player must tell apart (sheet position).
struct Kind {
  const char *name;
  int x, y;
};
const Kind kKinds[] = {
    {"single", 0, 0},        {"double", 16, 0},      {"solid", 32, 0},       {"vertical", 48, 0},
    {"horizontal", 64, 0},   {"arrow up", 0, 16},    {"arrow down", 16, 16}, {"arrow left", 32, 16},
    {"arrow right", 48, 16}, {"teleporter", 64, 16},
};
// Every picture a tile cell can show: the stills and the animation frames of rows 0 and 1.
std::vector<std::pair<int, int>> face_cells() {
  std::vector<std::pair<int, int>> cells;
  for (int y = 0; y < 32; y += 16)
    for (int x = 0; x < 144; x += 16) cells.push_back({x, y});
  return cells;
}

std::string set_name(int set) { return "zibo-tiles-" + std::to_string(set); }

TEST(Readability, EveryPixelIsAPaletteColour) {
  std::string text, err;
  ASSERT_TRUE(read_text(std::string(GFX_ASSETS) + "/palette.txt", text, err)) << err;
  Palette pal;
  ASSERT_TRUE(parse_palette(text, "palette.txt", pal, err)) << err;
  for (auto &e : pictures()) {
    int strays = 0;
    uint32_t first = 0;
    for (uint32_t p : e.second.px)
      if (p != KEY && !pal.has(p)) first = strays++ ? first : p;
    EXPECT_EQ(strays, 0) << e.first << ": first stray colour " << std::hex << first;
  }
}

TEST(Readability, PaletteSourceIsReadStrictly) {
  struct Case {
    const char *text, *line;
  } cases[] = {
      {"ramp grey 000000 ffffff\nramp blue 00f\n", ":2:"},
      {"ramp\n", ":1:"},
      {"# only a comment\nramp empty\n", ":2:"},
      {"colour red ff0000\n", ":1:"},
  };
  for (const Case &c : cases) {
    Palette pal;
    std::string err;
    EXPECT_FALSE(parse_palette(c.text, "p.txt", pal, err)) << c.text;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
  }
  Palette pal;
  std::string err;
  ASSERT_TRUE(parse_palette("ramp g 000000 808080 ffffff\n", "p.txt", pal, err)) << err;
  EXPECT_EQ(pal.nearest(0x7A8088), 0x808080u);
  EXPECT_EQ(pal.nearest(KEY), KEY);
  EXPECT_EQ(pal.ramp("g").size(), 3u);
  EXPECT_TRUE(pal.ramp("none").empty());
}

// Every tile face at 3:1 or more against the lightest pixel of every background pattern
// (all 128 of each theme's sheet, so any level's pattern is covered for any set) and of every
// painted backdrop, and the robot's outline at 3:1 or more against every tile face the robot
// can stand on, in every frame of his sheet (the outline is one colour throughout). His light
// rim stands at 3:1 or more against the outline and every background, so a dark or grey tile
// under him cannot swallow him.
TEST(Readability, TileFacesStandOutFromEveryBackgroundAndTheRobotFromEveryFace) {
  uint32_t lightest = 0;
  for (const char *sheet : {"zibo-texturen", "zibo-texturen2", "zibo-texturen3"}) {
    const Image &back = pictures().at(sheet);
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 512; x++)
        if (luminance(back.get(x, y)) > luminance(lightest)) lightest = back.get(x, y);
  }
  // and every pixel of the painted backdrops that play draws instead
  for (const char *sheet : {"zibo-backdrop", "zibo-backdrop2", "zibo-backdrop3"})
    for (uint32_t p : pictures().at(sheet).px)
      if (luminance(p) > luminance(lightest)) lightest = p;
  const Image &robot = pictures().at("zibo-anim");
  uint32_t outline = robot.get(7, 2);  // the antenna's stem, drawn in the outline colour
  ASSERT_LT(luminance(outline), 0.02);
  for (int y = 0; y < robot.h; y++)
    for (int x = 0; x < robot.w; x++)
      if (robot.get(x, y) != KEY && luminance(robot.get(x, y)) < 0.02) {
        ASSERT_EQ(robot.get(x, y), outline) << "robot sheet " << x << "," << y;
      }
  EXPECT_GE(contrast(ROBOT_RIM, outline), 3.0);
  EXPECT_GE(contrast(ROBOT_RIM, lightest), 3.0);
  for (int set = 0; set < 3; set++) {
    const Image &tiles = pictures().at(set_name(set));
    for (auto cell : face_cells()) {
      uint32_t face = face_colour(tiles, cell.first, cell.second);
      SCOPED_TRACE(set_name(set) + " cell " + std::to_string(cell.first) + "," + std::to_string(cell.second));
      EXPECT_GE(contrast(face, lightest), 3.0) << std::hex << face << " on " << lightest;
      EXPECT_GE(contrast(face, outline), 3.0) << std::hex << face;
    }
  }
  // the lives icons keep their outline on the HUD's tray (its row 17, which the game copies
  // behind them)
  for (const char *top : {"zibo-top", "zibo-top2", "zibo-top3"})
    EXPECT_GE(contrast(pictures().at(top).get(200, 17), outline), 3.0) << top;
}

// Two tile kinds count as told apart when at least 32 of their 256 pixels differ by more
// than 20 (CIELAB delta E; lightness alone in greyscale) as seen by the viewer.
TEST(Readability, TileKindsAreToldApartInEveryView) {
  const int kThreshold = 20, kPixels = 32;
  for (int set = 0; set < 3; set++) {
    const Image &tiles = pictures().at(set_name(set));
    for (int v = NORMAL; v <= TRITAN; v++)
      for (const Kind &a : kKinds)
        for (const Kind &b : kKinds) {
          if (&a >= &b) continue;
          int differ = 0;
          for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
              uint32_t p = seen_as(tiles.get(a.x + x, a.y + y), View(v));
              uint32_t q = seen_as(tiles.get(b.x + x, b.y + y), View(v));
              double d = v == GREY ? std::abs(lab(p).l - lab(q).l) : delta_e(p, q);
              differ += d > kThreshold;
            }
          EXPECT_GE(differ, kPixels) << set_name(set) << " " << kViewNames[v] << ": " << a.name << " / " << b.name;
        }
  }
}

// Shape alone: the marks on a tile (pixels whose lightness is 15 or more away from its
// face's) differ in at least 24 places between any two kinds, whatever their colours.
TEST(Readability, TileKindsDifferInShapeAlone) {
  for (int set = 0; set < 3; set++) {
    const Image &tiles = pictures().at(set_name(set));
    auto marks = [&](const Kind &k) {
      double face = lab(face_colour(tiles, k.x, k.y)).l;
      std::vector<bool> m(256);
      for (int i = 0; i < 256; i++) m[i] = std::abs(lab(tiles.get(k.x + i % 16, k.y + i / 16)).l - face) >= 15;
      return m;
    };
    for (const Kind &a : kKinds)
      for (const Kind &b : kKinds) {
        if (&a >= &b) continue;
        std::vector<bool> ma = marks(a), mb = marks(b);
        int differ = 0;
        for (int i = 0; i < 256; i++) differ += ma[i] != mb[i];
        EXPECT_GE(differ, 24) << set_name(set) << ": " << a.name << " / " << b.name;
      }
  }
}

// The safe tile and the tile that cracks must not be told apart by hue alone: in every set
// their faces stand 40 or more apart in lightness (CIELAB L* on a 0 to 255 scale).
TEST(Readability, SolidAndDoubleTilesDifferInValue) {
  for (int set = 0; set < 3; set++) {
    const Image &tiles = pictures().at(set_name(set));
    double solid = lab(face_colour(tiles, 32, 0)).l, dbl = lab(face_colour(tiles, 16, 0)).l;
    for (int f = 0; f < 4; f++) dbl = std::max(dbl, lab(face_colour(tiles, 80 + 16 * f, 0)).l);
    EXPECT_GE(std::abs(solid - dbl) * 2.55, 40.0) << set_name(set);
  }
}

// In greyscale set 2's kinds differ by their value too, not only by their marks: the faces
// of the single, double, solid, axis, arrow and teleporter tiles stand at least 5 apart in
// lightness (CIELAB L*, 0 to 100), so no two kinds share a grey.
TEST(Readability, SetTwoKindsHaveTheirOwnValue) {
  const char *const group[] = {"single", "double", "solid", "vertical", "arrow up", "teleporter"};
  for (int set = 2; set <= 2; set++) {
    const Image &tiles = pictures().at(set_name(set));
    std::vector<std::pair<double, std::string>> faces;
    for (const Kind &k : kKinds)
      for (const char *g : group)
        if (std::string(k.name) == g) faces.push_back({lab(face_colour(tiles, k.x, k.y)).l, k.name});
    ASSERT_EQ(faces.size(), 6u);
    for (size_t i = 0; i < faces.size(); i++)
      for (size_t j = i + 1; j < faces.size(); j++)
        EXPECT_GE(std::abs(faces[i].first - faces[j].first), 5.0)
            << set_name(set) << ": " << faces[i].second << " / " << faces[j].second;
  }
}

// The two level sets do not share a figure for the double tile, the arrows and the
// teleporter: their marks differ as much as two kinds of one set must.
TEST(Readability, LevelSetsDrawTheirOwnFigures) {
  const Image &one = pictures().at(set_name(1)), &two = pictures().at(set_name(2));
  auto marks = [](const Image &tiles, int x0, int y0) {
    double face = lab(face_colour(tiles, x0, y0)).l;
    std::vector<bool> m(256);
    for (int i = 0; i < 256; i++) m[i] = std::abs(lab(tiles.get(x0 + i % 16, y0 + i / 16)).l - face) >= 15;
    return m;
  };
  for (const Kind &k : kKinds) {
    std::string name = k.name;
    if (name != "double" && name.rfind("arrow", 0) != 0 && name != "teleporter") continue;
    std::vector<bool> a = marks(one, k.x, k.y), b = marks(two, k.x, k.y);
    int differ = 0;
    for (int i = 0; i < 256; i++) differ += a[i] != b[i];
    EXPECT_GE(differ, 24) << k.name;
  }
}

TEST(Readability, SimulationMatricesKeepGreyAndWhite) {
  // the published matrices map neutral colours to themselves: a check on the copied numbers
  for (int v = PROTAN; v <= TRITAN; v++)
    for (uint32_t c : {0xFFFFFFu, 0x808080u, 0x000000u}) {
      uint32_t s = seen_as(c, View(v));
      EXPECT_NEAR(red(s), red(c), 2) << kViewNames[v];
      EXPECT_NEAR(green(s), green(c), 2) << kViewNames[v];
      EXPECT_NEAR(blue(s), blue(c), 2) << kViewNames[v];
    }
  // and a pair on a red-green confusion line (an orange and an olive) comes out
  // close for protanopes and deuteranopes while it stays far apart for normal vision
  for (int v : {PROTAN, DEUTAN}) EXPECT_LT(delta_e(seen_as(0xC07040, View(v)), seen_as(0x808A40, View(v))), 10);
  EXPECT_GT(delta_e(0xC07040, 0x808A40), 30);
}

// Transparent regions of a font cell that the cell's border cannot reach (its counters),
// as their sizes in pixels.
std::vector<int> enclosed_holes(const Image &font, int cell, int code) {
  Image c(cell, cell);
  blit(c, 0, 0, font, 0, (code - 32) * cell, cell, cell, false);
  std::vector<int> region(size_t(cell) * cell, -1);
  auto flood = [&](int start, int id) {
    int size = 0;
    std::vector<int> todo = {start};
    region[start] = id;
    while (!todo.empty()) {
      int p = todo.back();
      todo.pop_back();
      size++;
      int x = p % cell, y = p / cell;
      const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
      for (int k = 0; k < 4; k++) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= cell || ny[k] >= cell) continue;
        int q = ny[k] * cell + nx[k];
        if (region[q] == -1 && c.px[q] == KEY) region[q] = id, todo.push_back(q);
      }
    }
    return size;
  };
  for (int i = 0; i < cell; i++)
    for (int p : {i, (cell - 1) * cell + i, i * cell, i * cell + cell - 1})
      if (region[p] == -1 && c.px[p] == KEY) flood(p, 0);
  std::vector<int> holes;
  for (int p = 0; p < cell * cell; p++)
    if (region[p] == -1 && c.px[p] == KEY) holes.push_back(flood(p, 1));
  return holes;
}

// The medium font draws the score straight on the playfield: nothing may show through a
// closed counter.
TEST(Readability, MediumFontCountersAreClosed) {
  const Image &font = pictures().at("fontmedium");
  for (int code = 33; code < 127; code++)
    EXPECT_TRUE(enclosed_holes(font, 16, code).empty()) << "'" << char(code) << "'";
}

// The large font stands on the game's banner, which shows through its counters: they are
// open, and never pinholes that would read as faults in the letter.
TEST(Readability, LargeFontCountersAreOpenWithoutPinholes) {
  const Image &font = pictures().at("fontbig");
  for (char c : std::string("ABDOPQR0689")) EXPECT_FALSE(enclosed_holes(font, 32, c).empty()) << c;
  for (int code = 33; code < 127; code++)
    for (int size : enclosed_holes(font, 32, code)) EXPECT_GE(size, 6) << "'" << char(code) << "'";
}

}  // namespace
