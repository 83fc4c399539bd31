// Rules the pictures keep so that the game's screens read well: texts inside their panels,
// fonts that fit their cells and stand out on the tiles, a hero drawn at its own size.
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
#include "themes.h"

namespace {

using Set = PictureSet;

const Set &pictures() { return built_pictures(); }

std::string suffix(int theme) { return theme == 0 ? "" : std::to_string(theme + 1); }

double luminance(uint32_t c) {
  auto lin = [](int v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(red(c)) + 0.7152 * lin(green(c)) + 0.0722 * lin(blue(c));
}

double contrast(uint32_t a, uint32_t b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Rect {
  const char *what;
  int x, y, w, h;
};

// True when a rim pixel lies inside the rectangle: the text would cross it.
bool rim_in_rect(const Image &img, uint32_t rim, const Rect &r) {
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++)
      if (img.get(x, y) == rim) return true;
  return false;
}

// A text is inside a frame when the frame's colour lies above and below it and, on either
// side, the frame or the picture's edge (frames may run off the screen).
bool enclosed(const Image &img, uint32_t rim, const Rect &r) {
  int my = r.y + r.h / 2, mx = r.x + r.w / 2;
  bool up = false, down = false, left = false, right = false;
  for (int y = r.y - 1; y >= 0 && !up; y--) up = img.get(mx, y) == rim;
  for (int y = r.y + r.h; y <= img.h && !down; y++) down = y == img.h || img.get(mx, y) == rim;
  for (int x = r.x - 1; x >= -1 && !left; x--) left = x < 0 || img.get(x, my) == rim;
  for (int x = r.x + r.w; x <= img.w && !right; x++) right = x == img.w || img.get(x, my) == rim;
  return up && down && left && right;
}

TEST(PictureRules, EveryTextOnTheTitlePictureStaysInsideThePanelOnEveryTheme) {
  // Every text the game draws on the title picture, at the game's positions (ink of the
  // cells: medium cells 16 high, small cells 8).
  const Rect texts[] = {
      {"menu rows and markers", 64, 100, 192, 112},
      {"screen titles", 64, 112, 208, 32},
      {"settings rows", 24, 136, 288, 92},
      {"settings marker, left", 7, 135, 10, 94},
      {"settings marker, right", 295, 135, 10, 94},
      {"controls rows and back", 63, 135, 240, 81},
      {"control capture prompt", 8, 232, 296, 8},
      {"password plate, entry and verdict", 64, 148, 208, 58},
      {"returning to menu", 76, 210, 168, 8},
      {"highscore list", 80, 128, 160, 68},
      {"highscore name plate and cursor", 108, 196, 104, 36},
      {"end texts", 32, 128, 256, 84},
      {"press a button", 48, 216, 224, 16},
      {"credits band", 8, 108, 304, 132},
  };
  for (int t = 0; t < 3; t++) {
    SCOPED_TRACE("theme " + std::to_string(t));
    const Image &img = pictures().at("zibo-title" + suffix(t));
    uint32_t rim = theme_rim(t);
    // the top rim sits on rows 106 and 107, where the credits are cut off
    for (int x : {8, 30, 50, 270, 290, 311}) {
      EXPECT_EQ(img.get(x, 106), rim) << "x " << x;
      EXPECT_NE(img.get(x, 105), rim) << "x " << x;
    }
    for (const Rect &r : texts) {
      EXPECT_FALSE(rim_in_rect(img, rim, r)) << r.what;
      EXPECT_TRUE(enclosed(img, rim, r)) << r.what;
    }
  }
  // the scroll line (rows 2 to 9 of its strip) runs between the strip's own lines
  for (const char *sheet : {"zibo-texturen", "zibo-texturen2", "zibo-texturen3"}) {
    const Image &back = pictures().at(sheet);
    for (int y = 2; y < 10; y++) EXPECT_LT(luminance(back.get(520, y)), 0.01) << sheet << " " << y;
    EXPECT_GT(contrast(back.get(520, 1), back.get(520, 5)), 3.0) << sheet;
    EXPECT_GT(contrast(back.get(520, 10), back.get(520, 5)), 1.5) << sheet;
  }
}

// Beside the title panel's side rims (x 0 to 3 and 316 to 319, below its top rim) the scene
// is dimmed as it is under the panel: a bright shape cut by the rim would stick out at the
// screen's edge like a notch.
TEST(PictureRules, TitleSceneBesideThePanelIsDimmedLikeUnderIt) {
  for (int t = 0; t < 3; t++) {
    const Image &img = pictures().at("zibo-title" + suffix(t));
    double beside = 0, under = 0;
    for (int y = 108; y < 240; y++) {
      for (int x : {0, 1, 2, 3, 316, 317, 318, 319}) beside = std::max(beside, luminance(img.get(x, y)));
      for (int x = 8; x < 312; x++) under = std::max(under, luminance(img.get(x, y)));
    }
    EXPECT_LE(beside, under) << "theme " << t;
  }
}

TEST(PictureRules, SequenceAndPauseTextsStayInsideTheirPanels) {
  struct Line {
    const char *picture;
    Rect r;
  } lines[] = {
      {"zibo-letsgo", {"press a button", 48, 208, 224, 16}}, {"zibo-paused", {"menu", 2, 204, 64, 16}},
      {"zibo-paused", {"menu entry", 2, 224, 128, 8}},       {"zibo-gameover", {"continue", 2, 192, 128, 16}},
      {"zibo-gameover", {"yes or no", 2, 216, 24, 8}},
  };
  for (int t = 0; t < 3; t++)
    for (const Line &l : lines) {
      SCOPED_TRACE(std::string(l.picture) + suffix(t) + " " + l.r.what);
      const Image &img = pictures().at(l.picture + suffix(t));
      EXPECT_FALSE(rim_in_rect(img, theme_rim(t), l.r));
      EXPECT_TRUE(enclosed(img, theme_rim(t), l.r));
    }
}

TEST(PictureRules, PasswordCornerIsBareAndThePlateFramesThePassword) {
  // Level 1 has no password: the corner of the level-start and pause pictures holds no frame.
  for (int t = 0; t < 3; t++)
    for (const char *name : {"zibo-letsgo", "zibo-paused"}) {
      const Image &img = pictures().at(name + suffix(t));
      EXPECT_FALSE(rim_in_rect(img, theme_rim(t), {"corner", 0, 0, 90, 40})) << name << suffix(t);
    }
  // With a password the game draws the scoreboard plate stretched to 32 rows at (-24, 2):
  // its top 12 rows, rows 8 to 15 once, its bottom 12 rows.
  const Image &plate = pictures().at("scrbrd");
  Image corner(120, 40, 0x000000);
  blit(corner, 0, 2, plate, 0, 0, 104, 12);
  blit(corner, 0, 14, plate, 0, 8, 104, 8);
  blit(corner, 0, 22, plate, 0, 12, 104, 12);
  uint32_t edge = plate.get(50, 0);
  for (Rect r : {Rect{"PASSWORD", 4, 8, 64, 8}, Rect{"PASSWORD:", 5, 8, 72, 8}, Rect{"the word", 4, 20, 32, 8}}) {
    r.x += 24;  // the plate's left end is off the screen; here it starts at 0
    EXPECT_FALSE(rim_in_rect(corner, edge, r)) << r.what;
    EXPECT_TRUE(enclosed(corner, edge, r)) << r.what;
  }
}

TEST(PictureRules, HudKeepsItsTextsOnDarkGlassAndTheLivesOnAnEvenTray) {
  // LEVEL and TIME (rows 6 to 13) sit on dark glass, the time bar and the life icons (rows 17
  // to 30 of x 144 to 303) on a tray of their own; the background strip shows through at
  // x 128 to 319, rows 32 to 47.
  for (int t = 0; t < 3; t++) {
    SCOPED_TRACE("theme " + std::to_string(t));
    const Image &top = pictures().at("zibo-top" + suffix(t));
    // a time of four digits (bonus time) ends at x 319
    for (int y = 5; y < 14; y++)
      for (int x = 144; x < 320; x++) ASSERT_LT(luminance(top.get(x, y)), 0.05) << "level and time " << x << "," << y;
    // the tray's rows 17 and 30, which the game copies over the drained bar and behind the
    // lives, are one even tone; the bar between them is outlined and full
    for (int y : {17, 30})
      for (int x = 142; x < 306; x++) ASSERT_EQ(top.get(x, y), top.get(200, 17)) << "tray " << x << "," << y;
    for (int x = 143; x < 305; x++) {
      ASSERT_LT(luminance(top.get(x, 18)), 0.02) << "bar outline " << x;
      ASSERT_LT(luminance(top.get(x, 29)), 0.02) << "bar outline " << x;
    }
    for (int x = 144; x < 304; x++)  // the cells between the notches stand apart from the tray
      if ((x - 144) % 8 != 7) {
        ASSERT_GT(contrast(top.get(x, 24), top.get(200, 17)), 1.5) << "bar " << x;
      }
    for (int y = 32; y < 48; y++) EXPECT_EQ(top.get(200, y), KEY);
  }
}

// Each background pattern is a shaded place: its shadow, ground, mid and lit steps all show
// (a stand-in grey left out of a band's colours would flatten it), and the four rows the
// game picks from at random are offsets of one picture, not recoloured or mirrored ones.
TEST(PictureRules, BackgroundPatternsAreShadedInFourSteps) {
  for (const char *sheet : {"zibo-texturen", "zibo-texturen2", "zibo-texturen3"}) {
    const Image &back = pictures().at(sheet);
    for (int k = 0; k < 32; k++) {
      std::map<uint32_t, int> steps;
      for (int j = 0; j < 4; j++) {
        std::map<uint32_t, int> cell;
        for (int y = 0; y < 16; y++)
          for (int x = 0; x < 16; x++) cell[back.get(16 * k + x, 16 * j + y)]++;
        EXPECT_EQ(cell.size(), 4u) << sheet << " pattern " << k << "," << j;
        if (j == 0) steps = cell;
        EXPECT_EQ(cell, steps) << sheet << " pattern " << k << "," << j << " is not an offset of row 0";
      }
    }
  }
}

// The painted backdrops: each repeats seamlessly (its pad is the start again, so the scroll
// never jumps), stays in the ground band of value, and is a place, not a flat field: every
// band of every theme is painted in five or more steps and differs from its neighbours.
TEST(PictureRules, BackdropsAreSeamlessDarkPlaces) {
  const int w = 320, h = 208, pad = 16;
  for (const char *sheet : {"zibo-backdrop", "zibo-backdrop2", "zibo-backdrop3"}) {
    const Image &img = pictures().at(sheet);
    ASSERT_EQ(img.w, w + pad);
    ASSERT_EQ(img.h, 4 * (h + pad));
    for (int band = 0; band < 4; band++) {
      SCOPED_TRACE(std::string(sheet) + " band " + std::to_string(band));
      const int oy = band * (h + pad);
      int seams = 0;
      std::map<uint32_t, int> steps;
      for (int y = 0; y < h + pad; y++)
        for (int x = 0; x < w + pad; x++) {
          uint32_t c = img.get(x, oy + y);
          seams += c != img.get(x % w, oy + y % h);
          steps[c]++;
          EXPECT_LE(luminance(c), 0.03) << std::hex << c << " at " << std::dec << x << "," << y;
        }
      EXPECT_EQ(seams, 0);
      EXPECT_GE(steps.size(), 5u);
      if (band > 0) {
        int same = 0;
        for (int y = 0; y < h; y++)
          for (int x = 0; x < w; x++) same += img.get(x, oy + y) == img.get(x, oy - (h + pad) + y);
        EXPECT_LT(same, w * h / 2) << "looks like the band before";
      }
    }
  }
}

// The robot sheet: the four facings standing (row 0) and in two strides (rows 1 and 2). Each
// frame is the robot, outlined and rimmed: every pixel on its silhouette's edge is the light
// rim, which stays a thin line. A stride differs plainly from the standing picture and from
// the other stride, so the legs move as he walks.
TEST(PictureRules, RobotSheetHoldsRimmedFacingsAndTwoStridesEach) {
  const Image &robot = pictures().at("zibo-anim");
  ASSERT_EQ(robot.w, 64);
  ASSERT_EQ(robot.h, 48);
  uint32_t outline = robot.get(7, 2);
  // outside its cell a frame has no edge (a stride bobbing up to row 0 loses its rim there)
  auto cell = [&](int x0, int y0, int x, int y) {
    return x < 0 || y < 0 || x > 15 || y > 15 ? outline : robot.get(x0 + x, y0 + y);
  };
  for (int row = 0; row < 3; row++)
    for (int dir = 0; dir < 4; dir++) {
      SCOPED_TRACE("row " + std::to_string(row) + " facing " + std::to_string(dir));
      const int x0 = 16 * dir, y0 = 16 * row;
      int drawn = 0, ink = 0, rim = 0;
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
          uint32_t p = cell(x0, y0, x, y);
          if (p == KEY) continue;
          drawn++;
          ink += p == outline;
          bool edge = cell(x0, y0, x + 1, y) == KEY || cell(x0, y0, x - 1, y) == KEY || cell(x0, y0, x, y + 1) == KEY ||
                      cell(x0, y0, x, y - 1) == KEY;
          if (edge) {
            ASSERT_EQ(p, ROBOT_RIM) << x << "," << y;
          }
          rim += p == ROBOT_RIM;
        }
      EXPECT_GT(drawn, 100);
      EXPECT_GT(ink, 30);
      EXPECT_LT(rim, drawn / 2) << "a rim, not a blob";
    }
  auto differ = [&](int dir, int r1, int r2) {
    int n = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) n += robot.get(16 * dir + x, 16 * r1 + y) != robot.get(16 * dir + x, 16 * r2 + y);
    return n;
  };
  for (int dir = 0; dir < 4; dir++) {
    EXPECT_GE(differ(dir, 0, 1), 12) << "first stride " << dir;
    EXPECT_GE(differ(dir, 0, 2), 12) << "second stride " << dir;
    EXPECT_GE(differ(dir, 1, 2), 8) << "strides alike " << dir;
  }
}

// The cheer in the tile sheets' spare cell (row 3, column 8) is the robot, outlined and
// rimmed like his sheet, with nothing but the rim on the cell's sides and bottom.
TEST(PictureRules, TileSheetsCarryTheRobotsCheer) {
  uint32_t outline = pictures().at("zibo-anim").get(7, 2);
  for (int set = 0; set < 3; set++) {
    const Image &tiles = pictures().at("zibo-tiles-" + std::to_string(set));
    SCOPED_TRACE("set " + std::to_string(set));
    int drawn = 0, ink = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        uint32_t p = tiles.get(128 + x, 48 + y);
        if (x == 0 || x == 15 || y == 15) {
          EXPECT_TRUE(p == KEY || p == ROBOT_RIM) << x << "," << y;
        }
        drawn += p != KEY;
        ink += p == outline;
      }
    EXPECT_GT(drawn, 60);
    EXPECT_GT(ink, 30);
  }
}

// The fall row: the robot, startled, tumbles into the void, outlined and smaller in every
// frame from the second (so he falls rather than bursts in place), then a puff of dust, whose
// last frame stays on screen and must read on the dark ground: outlined, with a lit part.
TEST(PictureRules, TheFallShrinksTheRobotIntoAPuff) {
  uint32_t outline = pictures().at("zibo-anim").get(7, 2);
  for (int set = 0; set < 3; set++) {
    const Image &tiles = pictures().at("zibo-tiles-" + std::to_string(set));
    int before = 1 << 30;
    for (int f = 0; f < 9; f++) {
      SCOPED_TRACE("set " + std::to_string(set) + " frame " + std::to_string(f));
      int drawn = 0, ink = 0, light = 0;
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
          uint32_t p = tiles.get(16 * f + x, 32 + y);
          drawn += p != KEY;
          ink += p == outline;
          light += p != KEY && luminance(p) > 0.5;
        }
      EXPECT_GT(ink, 6);
      EXPECT_GT(light, 2);
      if (f >= 2 && f <= 5) {
        EXPECT_LT(drawn, before) << "the tumble shrinks";
      }
      if (f <= 5) before = drawn;
      if (f == 8) {
        EXPECT_GT(drawn, 30) << "the puff that stays is no speck";
      }
    }
  }
}

TEST(PictureRules, LargeFontStandsOutOnEveryTileSet) {
  // The letters keep a dark edge at least 7:1 against every set's single-tile face, and
  // their ink averages at least 4.5:1 against that edge: no word melts into the tiles.
  const Image &font = pictures().at("fontbig");
  for (const char *word : {"TIME UP", "OUCH", "WELL DONE", "SPLENDID!"})
    for (const char *c = word; *c; c++) {
      if (*c == ' ') continue;
      int y0 = (*c - 32) * 32;
      uint32_t edge = 0;
      double ink_lum = 0;
      int ink = 0;
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
          uint32_t p = font.get(x, y0 + y);
          if (p == KEY) continue;
          if (!edge) edge = p;  // the first pixel met from the top left is the edge
          if (p != edge && luminance(p) > 0.02) ink_lum += luminance(p), ink++;
        }
      ASSERT_GT(ink, 0) << *c;
      double mean = ink_lum / ink;
      EXPECT_GE((mean + 0.05) / (luminance(edge) + 0.05), 4.5) << *c;
      for (int set = 0; set < 3; set++) {
        const Image &tiles = pictures().at("zibo-tiles-" + std::to_string(set));
        EXPECT_GE(contrast(edge, tiles.get(7, 7)), 7.0) << *c << " on set " << set;
      }
    }
}

// The game sets the large font on a fixed 32-pixel pitch, so words only read as words when
// the glyphs fill their cells: full-width letters span 27 pixels or more (a gap of 5 at
// most to the next), and nothing touches the cell's edges, where it would join its
// neighbour.
TEST(PictureRules, LargeFontFillsItsPitchWithoutTouchingTheNextCell) {
  const Image &font = pictures().at("fontbig");
  for (int code = 33; code < 126; code++) {
    int y0 = (code - 32) * 32, left = 32, right = -1;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        if (font.get(x, y0 + y) != KEY) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) continue;  // a character the glyph set leaves blank
    EXPECT_GT(left, 0) << char(code);
    EXPECT_LT(right, 31) << char(code);
    if (std::string("MNOUW").find(char(code)) != std::string::npos) {
      EXPECT_GE(right - left + 1, 27) << char(code);
    }
  }
}

TEST(PictureRules, MediumGlyphsFitTheirCellsAndTheMarkerClearsTheLineBelow) {
  const Image &font = pictures().at("fontmedium");
  int lowest_top = 16;
  for (int code = 33; code <= 126; code++) {
    int top = 16, bottom = -1;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
        if (font.get(x, (code - 32) * 16 + y) != KEY) {
          top = std::min(top, y), bottom = std::max(bottom, y);
          // column 0 stays empty, so neighbouring glyphs never touch
          ASSERT_GT(x, 0) << char(code);
        }
    if (code == '~') {
      EXPECT_EQ(bottom, -1) << "the end marker draws nothing";
      continue;
    }
    ASSERT_GE(bottom, 0) << char(code);
    EXPECT_LE(bottom - top + 1, 15) << char(code);
    if (code >= 'A' && code <= 'Z') lowest_top = std::min(lowest_top, top);
  }
  // the marker "." is drawn 14 rows above the password verdict: a gap must stay between them
  int marker_bottom = -1;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      if (font.get(x, ('.' - 32) * 16 + y) != KEY) marker_bottom = std::max(marker_bottom, y);
  EXPECT_GE(14 + lowest_top - marker_bottom, 2);
}

TEST(PictureRules, HeroPosesAreDrawnAtTheirOwnSize) {
  std::map<std::string, Image> art;
  std::string err;
  ASSERT_TRUE(load_art(std::string(GFX_ASSETS) + "/hero.txt", art, err)) << err;
  for (const char *pose : {"hero-wave", "hero-ready", "hero-sleep", "hero-fallen"}) {
    SCOPED_TRACE(pose);
    ASSERT_TRUE(art.count(pose));
    const Image &img = art.at(pose);
    EXPECT_EQ(img.w, 56);
    EXPECT_EQ(img.h, 56);
    // not an enlargement: at no scale and alignment is it made only of one-colour blocks
    for (int s = 2; s <= 4; s++)
      for (int oy = 0; oy < s; oy++)
        for (int ox = 0; ox < s; ox++) {
          bool blocks = true;
          for (int by = oy - s; by < img.h && blocks; by += s)
            for (int bx = ox - s; bx < img.w && blocks; bx += s)
              for (int k = 0; k < s * s && blocks; k++)
                blocks = img.get(bx + k % s, by + k / s) == img.get(bx, by) || (bx + k % s < 0 || by + k / s < 0);
          EXPECT_FALSE(blocks) << "made of " << s << " x " << s << " blocks";
        }
  }
}

TEST(PictureRules, IntroMascotNeverReachesTheLogo) {
  // The mascot swings 8 pixels about (160, 100); the logo stands with its bottom at row 180.
  // Each frame erases both where they were, so an overlap would cut holes in the logo.
  const Image &tumo = pictures().at("ks-tumo"), &logo = pictures().at("ks-logo");
  EXPECT_LE(100 - tumo.h / 2 + 8 + tumo.h, 180 - logo.h);
}

}  // namespace
