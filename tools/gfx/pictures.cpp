// Background patterns, robot sheet, overlays and the maker's pictures.
#include "pictures.h"

#include <algorithm>
#include <cmath>

#include "fonts.h"
#include "letterforms.h"

// Background places by level band (pattern columns of eight, levels 1-12, 13-24, 25-36,
// 37-48). The motifs are drawn by hand in places.txt in four stand-in greys (shadow, ground,
// mid, lit); here each band gives them four dark steps of its own ramp, all below 0.03
// luminance, so every tile face stands at 3:1 or more on them.
Image make_textures(const std::map<std::string, Image> &art, int theme) {
  Image img(528, 64, 0x12141E);
  // shadow, ground, mid and lit step of each theme's four bands
  static const uint32_t families[3][4][4] = {
      // night orbit: harbour blues, reef teals, ruin browns, cavern violets
      {{0x05050A, 0x0C1430, 0x10204A, 0x162A5C},
       {0x04120E, 0x08201A, 0x0E3028, 0x0C3240},
       {0x100C08, 0x1C140C, 0x2E2014, 0x3C2A18},
       {0x0A0614, 0x140A28, 0x28144C, 0x34185E}},
      // sunset grid: the evening darkens from violet dusk through rose and red to night
      {{0x0A0614, 0x140A28, 0x28144C, 0x34185E},
       {0x12040E, 0x24081C, 0x3A0C2C, 0x4C1038},
       {0x160408, 0x2A0810, 0x3E0C18, 0x4C1020},
       {0x05050A, 0x0C1424, 0x141A2E, 0x162A5C}},
      // circuit jungle: board greens, teal and cyan deeper in, and green traces on the case
      {{0x050E06, 0x0A1A0C, 0x0F2612, 0x143218},
       {0x04120E, 0x08201A, 0x0C2A22, 0x0E3028},
       {0x04101A, 0x081E26, 0x0A2A34, 0x0C3240},
       {0x05050A, 0x0A0A12, 0x12141E, 0x143218}},
  };
  const uint32_t(*family)[4] = families[theme];
  // and its own places: the night orbit's harbour, reef, ruins and cavern; the sunset
  // grid's city and neon floor among dunes, swell and crystals; the circuit jungle's
  // traces and chips among kelp, stone and crystals
  static const char *motifs[3][4][2] = {
      {{"place-harbour-swell", "place-harbour-quay"},
       {"place-reef-kelp", "place-reef-coral"},
       {"place-ruins-blocks", "place-ruins-dunes"},
       {"place-cavern-crystals", "place-cavern-drips"}},
      {{"place-sunset-skyline", "place-sunset-grid"},
       {"place-harbour-swell", "place-sunset-grid"},
       {"place-ruins-dunes", "place-sunset-skyline"},
       {"place-cavern-crystals", "place-sunset-grid"}},
      {{"place-circuit-traces", "place-circuit-chip"},
       {"place-reef-kelp", "place-circuit-traces"},
       {"place-circuit-chip", "place-ruins-blocks"},
       {"place-cavern-crystals", "place-circuit-traces"}},
  };
  const char *const(*motif)[2] = motifs[theme];
  const uint32_t stand_in[4] = {0x0A0A12, 0x12141E, 0x1E2230, 0x303648};
  for (int k = 0; k < 32; k++) {
    int band = k / 8;
    auto it = art.find(motif[band][k & 1]);
    if (it == art.end()) continue;
    const Image &m = it->second;
    // the eight columns of a band show its two motifs at four offsets across, the four rows
    // at four offsets down; shifting instead of mirroring keeps the light on the top left
    int shift = ((k % 8) / 2) * 4;
    for (int j = 0; j < 4; j++)
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
          uint32_t c = m.get((x + shift) & 15, (y + 4 * j) & 15), out = family[band][1];
          for (int s = 0; s < 4; s++)
            if (c == stand_in[s]) out = family[band][s];
          img.set(16 * k + x, 16 * j + y, out);
        }
  }
  // backing strip of the scroll line: near-black with a thin neutral line above and below
  // the text, which sits on rows 2 to 9; it suits every theme's ledge
  const uint32_t strip[12] = {0x05050A, 0x9AA4BA, 0x12141E, 0x12141E, 0x12141E, 0x12141E,
                              0x12141E, 0x12141E, 0x12141E, 0x12141E, 0x4A5266, 0x05050A};
  for (int y = 0; y < 12; y++) fill_rect(img, 512, y, 16, 1, strip[y]);
  return img;
}

Image mirrored(const Image &src) {
  Image out(src.w, src.h);
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) out.set(src.w - 1 - x, y, src.get(x, y));
  return out;
}

Image make_robot(const std::map<std::string, Image> &art) {
  Image img(64, 16);
  const char *names[3] = {"zibo-down", "zibo-up", "zibo-left"};
  for (int i = 0; i < 3; i++) {
    auto it = art.find(names[i]);
    if (it != art.end()) blit_all(img, 16 * i, 0, it->second, false);
  }
  auto left = art.find("zibo-left");
  if (left != art.end()) blit_all(img, 48, 0, mirrored(left->second), false);
  return img;
}

Image make_raster() {
  // every other pixel in a checker: the playfield shows through darkened
  Image img(16, 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      if ((x + y) & 1) img.set(x, y, (y & 1) ? 0x080810 : 0x101020);
  return img;
}

Image make_scoreboard() {
  Image img(104, 24);
  // neutral near-black plate with a thin light line and rounded corners; its rows 8 to 15
  // are alike, so the game can stretch it by repeating them
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 104; x++) {
      int cx = std::min(x, 103 - x), cy = std::min(y, 23 - y);
      if (cx + cy < 2) continue;
      uint32_t c = 0x12141E;
      if (cx + cy == 2 || cx == 0 || cy == 0)
        c = 0x05050A;
      else if (cx + cy == 3 || cx == 1 || cy == 1)
        c = y < 12 && cy == 1 ? 0x9AA4BA : 0x6E7890;
      img.set(x, y, c);
    }
  return img;
}

// Tumo, the maker's mascot: a round, friendly creature with pointed ears, big eyes,
// little arms (one waving) and feet, 64 x 64, drawn from shapes at its own size.
Image make_tumo() {
  const uint32_t ink = 0x0A1A0C, body_lo = 0x348A3C, body_mid = 0x5CC05C, body_hi = 0xA8EC88, belly = 0xF0D8A8;
  Image img(64, 64);
  auto ellipse = [&](double cx, double cy, double rx, double ry, auto colour) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; y++)
      for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; x++) {
        double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry, d = std::sqrt(u * u + v * v);
        if (d <= 1.0) img.set(x, y, colour(u, v, d));
      }
  };
  // cel shading in three steps of the green ramp, lit from the top left like every
  // picture, instead of a soft blend
  auto lit = [&](double u, double v, double d, double rim) {
    if (d > rim) return ink;
    double light = 0.55 - u * 0.45 - v * 0.5;
    return light > 0.75 ? body_hi : light > 0.3 ? body_mid : body_lo;
  };
  for (int ear = 0; ear < 2; ear++) {  // pointed ears with a pink inside
    int ax = ear ? 46 : 17, lean = ear ? 3 : -3;
    for (int y = 2; y <= 24; y++) {
      double t = (y - 2) / 22.0, hw = 1 + t * 8.5, cx = ax + lean * (1 - t);
      for (int x = int(cx - hw); x <= int(cx + hw); x++) {
        double e = std::abs(x + 0.5 - cx);
        uint32_t c = e > hw - 1.2 || y == 2 ? ink : (e < hw - 3.5 && y > 7 ? 0xFF90C8 : body_mid);
        img.set(x, y, c);
      }
    }
  }
  // feet and arms behind the body
  ellipse(22, 58, 7, 4.5, [&](double u, double v, double d) { return lit(u, v, d, 0.78); });
  ellipse(42, 58, 7, 4.5, [&](double u, double v, double d) { return lit(u, v, d, 0.78); });
  ellipse(8, 40, 5, 6, [&](double u, double v, double d) { return lit(u, v, d, 0.75); });
  ellipse(57, 25, 5, 6.5, [&](double u, double v, double d) { return lit(u, v, d, 0.75); });  // waving
  ellipse(32, 36, 24, 22, [&](double u, double v, double d) {
    if (d > 0.955) return ink;
    uint32_t c = lit(u, v, d, 1.0);
    if (v > 0.25 && std::abs(u) < 0.55 && (u * u) / 0.3 + (v - 0.62) * (v - 0.62) / 0.16 < 1.0) c = belly;
    return c;
  });
  for (int side = 0; side < 2; side++) {  // eyes: white, dark pupil looking up-right, two glints
    double ex = side ? 40.5 : 23.5;
    ellipse(ex, 30, 6, 7.5, [&](double, double, double d) { return d > 0.84 ? ink : 0xFFFFFF; });
    ellipse(ex + 1.5, 29, 3.5, 4.8, [&](double, double v, double) { return v > 0.4 ? 0x162A5Cu : 0x0C1424u; });
    img.set(int(ex) + 2, 26, 0xFFFFFF);
    img.set(int(ex) + 3, 26, 0xFFFFFF);
    img.set(int(ex) + 2, 27, 0xFFFFFF);
    img.set(int(ex), 31, 0xA0D0FF);
  }
  for (int side = 0; side < 2; side++)  // cheeks
    ellipse(side ? 50 : 14, 40, 3.5, 2.2, [&](double, double, double) { return 0xF08C9C; });
  for (int x = 26; x <= 37; x++) {  // smile with a tooth
    double t = (x - 31.5) / 5.5;
    int y = 42 + int(std::lround(2.6 * (1 - t * t)));
    img.set(x, y, ink);
    if (x >= 29 && x <= 34) img.set(x, y - 1, x < 31 || x > 32 ? 0x802030 : 0xFFFFFF);
  }
  return img;
}

bool logo_width_ok(int w) {
  if (w <= 0 || w > 320) return false;
  int rest = (320 - w) / 2;
  return (360 - rest) % 4 == 0;
}

// The maker's logotype: a kite emblem and a thin, widely spaced wordmark in sky colours,
// nothing like the game's own chunky lettering. Width 256 keeps the slide on 4-pixel steps.
Image make_logo(const GlyphSet &g) {
  const int w = 256, h = 40;
  Image img(w, h);
  // the kite: four facets of a diamond, a dark frame and a tail of bows
  const int kx = 16, ky = 2, kh = 30, kw = 12;
  for (int y = 0; y <= kh; y++)
    for (int x = -kw; x <= kw; x++) {
      double up = y < kh * 0.38 ? y / (kh * 0.38) : (kh - y) / (kh * 0.62);
      double reach = kw * up;
      if (std::abs(x) > reach + 0.5) continue;
      bool edge = std::abs(x) > reach - 1.0;
      bool top = y < kh * 0.38;
      uint32_t c = top ? (x < 0 ? 0xF8FCFF : 0x8ADCF0) : (x < 0 ? 0x34A8D8 : 0x1C5C9C);
      if (x == 0 || y == int(kh * 0.38)) c = 0x0C2238;
      img.set(kx + x, ky + y, edge ? 0x0C2238 : c);
    }
  // tail: a light string waving down from the kite's foot, three warm bows tied along it
  const int tail[7][2] = {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {1, 4}, {0, 5}, {-1, 6}};
  for (auto &t : tail) img.set(kx + t[0], ky + kh + 1 + t[1], 0x9AA4BA);
  for (int b : {1, 4}) {
    int bx = kx + tail[b][0], by = ky + kh + 1 + tail[b][1];
    img.set(bx - 1, by, 0xFF8A20);
    img.set(bx + 1, by, 0xFF8A20);
    img.set(bx, by, 0xFFC040);
  }
  // wordmark: 2-pixel pen on a 1.8 scale, sky ramp, dark edge
  const char *word = "KITESTONE";
  int x = 37;
  for (const char *c = word; *c; c++) {
    InkMask m = pen_ink(*c, 1.7, 1.05, 22);
    int maxx = 0;
    for (int yy = 0; yy < m.h; yy++)
      for (int xx = 0; xx < m.w; xx++)
        if (m.at(xx, yy)) {
          maxx = std::max(maxx, xx);
          img.set(x + xx, 4 + yy, mix(0xFFFFFF, 0x7CD4F4, yy * 256 / 20));
        }
    x += maxx + 6;
  }
  Image letters = img;  // a 1-pixel dark edge keeps the thin letters crisp
  for (int yy = 2; yy < 28; yy++)
    for (int xx = 34; xx < w; xx++)
      if (letters.get(xx, yy) == KEY && (letters.get(xx - 1, yy) != KEY || letters.get(xx + 1, yy) != KEY ||
                                         letters.get(xx, yy - 1) != KEY || letters.get(xx, yy + 1) != KEY))
        img.set(xx, yy, 0x0C2238);
  // "GAMES" in the hand-drawn glyphs at twice their size, under a rule, right-aligned with
  // the wordmark, so it reads at arm's length
  LetterStyle sub;
  sub.scale = 2;
  sub.ramp = {0xFFE070, 0xFF8A20};
  sub.outline = 0x0C1424;
  sub.outline_w = 1;
  sub.spacing = 2;
  int gx = x - 6 - letters_width("GAMES", sub);
  fill_rect(img, 37, 31, gx - 41, 1, 0x3A72D0);
  draw_letters(img, gx, 24, g, "GAMES", sub);
  return img;
}
