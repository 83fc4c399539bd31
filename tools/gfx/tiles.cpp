// Tile sheets: three sets with their animation, explosion and dissolve frames.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace {

struct Style {
  uint32_t single, dbl, solid, axis, arrow, arrow_ink, tele, glow;
  bool flat;  // classic look: black outlines and flat faces instead of bevels
};

// Faces are palette steps of 0.2 relative luminance or more, three times the brightest
// background, and each kind keeps its colour in both sets of the levels: doubles violet,
// axis tiles teal, arrows amber, teleporters rose. Shape tells them apart as well.
const Style kStyles[3] = {
    // classic: flat faces, bold outlines; single, double and solid are three clear values
    {0xF4F6FA, 0x9AA4BA, 0xA07A4C, 0x64A4F0, 0xFF4848, 0xFFFFFF, 0x9A6AE0, 0xFFE070, true},
    // set 1: sky glass and steel
    {0xA4D4FF, 0x9A6AE0, 0x6E7890, 0x2EA07C, 0xFFC040, 0x3A1C06, 0xE050A8, 0xFFF4C0, false},
    // set 2: sandstone and umber
    {0xD0A870, 0x9A6AE0, 0xA07A4C, 0x30B8D8, 0xFFC040, 0x3A1C06, 0xE050A8, 0xFFF4C0, false},
};

// Plain tile face: bevelled or outlined, with a dark groove along the right and bottom edges.
void face(Image &img, int ox, int oy, uint32_t base, const Style &st, int bevel = 1) {
  fill_rect(img, ox, oy, 16, 16, base);
  if (st.flat) {
    for (int i = 0; i < 16; i++) {
      img.set(ox + i, oy, 0x000000);
      img.set(ox, oy + i, 0x000000);
      img.set(ox + i, oy + 15, 0x000000);
      img.set(ox + 15, oy + i, 0x000000);
    }
    for (int i = 1; i < 15; i++) {
      img.set(ox + i, oy + 1, shade(base, 120));
      img.set(ox + 1, oy + i, shade(base, 120));
      img.set(ox + i + 1 < 15 ? ox + i + 1 : ox + 14, oy + 14, shade(base, -70));  // lower edge in shade
      img.set(ox + 14, oy + i + 1 < 15 ? oy + i + 1 : oy + 14, shade(base, -70));
    }
    return;
  }
  for (int b = 0; b < bevel; b++)
    for (int i = b; i < 15 - b; i++) {
      img.set(ox + i, oy + b, shade(base, 110 - b * 30));
      img.set(ox + b, oy + i, shade(base, 80 - b * 30));
      img.set(ox + i + 1, oy + 14 - b, shade(base, -90 + b * 20));
      img.set(ox + 14 - b, oy + i + 1, shade(base, -70 + b * 20));
    }
  for (int i = 0; i < 16; i++) {
    img.set(ox + i, oy + 15, shade(base, -200));
    img.set(ox + 15, oy + i, shade(base, -200));
  }
}

void rect_outline(Image &img, int x, int y, int w, int h, uint32_t light, uint32_t dark) {
  for (int i = 0; i < w; i++) {
    img.set(x + i, y, light);
    img.set(x + i, y + h - 1, dark);
  }
  for (int i = 0; i < h; i++) {
    img.set(x, y + i, light);
    img.set(x + w - 1, y + i, dark);
  }
}

void single_tile(Image &img, int ox, int oy, const Style &st) {
  face(img, ox, oy, st.single, st, 1);
  // a thin pane: a shallow inset square and a glint across its top-left corner
  rect_outline(img, ox + 4, oy + 4, 8, 8, shade(st.single, -60), shade(st.single, 70));
  for (int i = 0; i < 4; i++) {
    img.set(ox + 5 + i, oy + 8 - i, shade(st.single, 200));
    img.set(ox + 6 + i, oy + 8 - i, shade(st.single, 120));
  }
}

// Double tile: two layers, a base with its own rim and a raised inner slab with a second
// rim and a cast shadow. Frame -1 is still; frames 0..3 pulse the slab's lit edge softly,
// so nothing is painted across the neighbouring tiles.
void double_tile(Image &img, int ox, int oy, const Style &st, int frame) {
  face(img, ox, oy, st.dbl, st, 1);
  uint32_t slab = st.flat ? shade(st.dbl, 40) : shade(st.dbl, 36);
  int glow = frame < 0 ? 0 : (frame == 3 ? 1 : frame);  // 0 1 2 1
  // shadow of the slab on the base, to the bottom right
  for (int i = 4; i <= 13; i++) {
    img.set(ox + i, oy + 13, shade(st.dbl, -120));
    img.set(ox + 13, oy + i, shade(st.dbl, -120));
  }
  fill_rect(img, ox + 3, oy + 3, 10, 10, slab);
  for (int i = 3; i <= 12; i++) {  // the slab's rim: light top and left, dark bottom and right
    img.set(ox + i, oy + 3, shade(slab, 100 + 40 * glow));
    img.set(ox + 3, oy + i, shade(slab, 70 + 40 * glow));
    img.set(ox + i, oy + 12, shade(slab, -110));
    img.set(ox + 12, oy + i, shade(slab, -90));
  }
  rect_outline(img, ox + 5, oy + 5, 6, 6, shade(slab, -50), shade(slab, 60));  // second, inner rim
  if (st.flat) {
    for (int i = 2; i <= 13; i++) {  // classic: the slab outlined in black
      img.set(ox + i, oy + 2, 0x000000);
      img.set(ox + 2, oy + i, 0x000000);
    }
  }
}

void solid_tile(Image &img, int ox, int oy, const Style &st) {
  face(img, ox, oy, st.solid, st, 2);
  // riveted plate crossed by two dark braces: it never goes away
  for (int i = 3; i <= 12; i++) {
    img.set(ox + i, oy + i, shade(st.solid, -150));
    img.set(ox + 15 - i, oy + i, shade(st.solid, -150));
    img.set(ox + i + 1, oy + i, shade(st.solid, -90));
    img.set(ox + 16 - i, oy + i, shade(st.solid, -90));
  }
  const int rv[4][2] = {{3, 3}, {11, 3}, {3, 11}, {11, 11}};
  for (auto &r : rv) {
    img.set(ox + r[0], oy + r[1], shade(st.solid, 180));
    img.set(ox + r[0] + 1, oy + r[1], shade(st.solid, 60));
    img.set(ox + r[0], oy + r[1] + 1, shade(st.solid, 60));
    img.set(ox + r[0] + 1, oy + r[1] + 1, shade(st.solid, -170));
  }
}

// Axis tile: a double-headed arrow between two tracks; vertical when vert is set.
void axis_tile(Image &img, int ox, int oy, const Style &st, bool vert) {
  face(img, ox, oy, st.axis, st, 1);
  static const char *shape[11] = {
      "....#....", "...###...", "..#####..", ".#######.", "...###...", "...###...",
      "...###...", ".#######.", "..#####..", "...###...", "....#....",
  };
  uint32_t ink = st.flat ? 0xFFFFFF : shade(st.axis, -150), hi = st.flat ? 0x000000 : shade(st.axis, 110);
  auto put = [&](int a, int b, uint32_t c) { vert ? img.set(ox + b, oy + a, c) : img.set(ox + a, oy + b, c); };
  for (int a = 1; a < 14; a++) {  // tracks along the axis
    put(a, 2, shade(st.axis, -60));
    put(a, 12, shade(st.axis, -60));
  }
  for (int a = 0; a < 11; a++)
    for (int b = 0; b < 9; b++)
      if (shape[a][b] == '#') {
        put(2 + a + 1, 3 + b + 1, hi);  // embossed: light below and right
        put(2 + a, 3 + b, ink);
      }
  for (int a = 0; a < 11; a++)
    for (int b = 0; b < 9; b++)
      if (shape[a][b] == '#') put(2 + a, 3 + b, ink);
}

// Arrow tile; dir 0 up, 1 down, 2 left, 3 right.
void arrow_tile(Image &img, int ox, int oy, const Style &st, int dir) {
  face(img, ox, oy, st.arrow, st, 1);
  // a broad head over a long shaft: the four directions differ in most of their ink
  static const char *shape[12] = {
      ".....##.....", "....#++#....", "...#++++#...", "..#++++++#..", ".#++++++++#.", "#++++++++++#",
      "####++++####", "...#++++#...", "...#++++#...", "...#++++#...", "...#++++#...", "...######...",
  };
  uint32_t body = st.arrow_ink, edge = st.flat ? 0x000000 : shade(st.arrow, -170);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++) {
      char ch = shape[y][x];
      if (ch == '.') continue;
      int u = x, v = y;
      if (dir == 1) v = 11 - y;
      int px = u, py = v;
      if (dir == 2) px = y, py = x;
      if (dir == 3) px = 11 - y, py = x;
      uint32_t c = ch == '#' ? edge : (y <= 6 && x <= 5 ? shade(body, 40) : body);
      img.set(ox + 2 + px, oy + 2 + py, c);
    }
}

// Teleporter: a glowing ring; frame -1 is the still picture, 0..3 pulse.
void tele_tile(Image &img, int ox, int oy, const Style &st, int frame) {
  face(img, ox, oy, st.tele, st, 1);
  int lvl = frame < 0 ? 0 : (frame == 3 ? 1 : frame);  // 0 1 2 1 pulse
  for (int y = 1; y < 14; y++)
    for (int x = 1; x < 14; x++) {
      double dx = x - 7.0, dy = y - 7.0, r = std::sqrt(dx * dx + dy * dy);
      double ring = std::abs(r - (4.0 + 0.5 * lvl));
      uint32_t c = img.get(ox + x, oy + y);
      if (ring < 0.8)
        c = shade(st.glow, 60 + 50 * lvl);
      else if (ring < 1.7)
        c = mix(c, st.glow, 150 + 30 * lvl);
      else if (r < 3.0)
        c = mix(c, st.glow, 40 + 50 * lvl);
      img.set(ox + x, oy + y, c);
    }
  if (frame >= 0) {  // a spark circling the ring
    const int sp[4][2] = {{7, 2}, {12, 7}, {7, 12}, {2, 7}};
    img.set(ox + sp[frame][0], oy + sp[frame][1], 0xFFFFFF);
  }
  img.set(ox + 7, oy + 7, shade(st.glow, 200));
}

// Explosion of a cracking double tile, nine frames: a white flash, a fireball filling
// the cell, then debris and smoke flying out and thinning.
void explosion(Image &img, int ox, int oy, int f) {
  Rng rng(uint32_t(100 + f));
  static const double radius[9] = {3.0, 5.5, 7.5, 8.2, 8.0, 7.0, 6.0, 4.5, 3.0};
  double r = radius[f];
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      double dx = x - 7.5, dy = y - 7.5, d = std::sqrt(dx * dx + dy * dy);
      int n = rng.below(100);
      double rr = r + (n % 5 - 2) * 0.45;
      if (d > rr) continue;
      double t = d / rr;
      uint32_t c;
      if (f <= 1) {  // the flash: white core, yellow rim
        c = t < 0.6 ? 0xFFFFFF : (t < 0.85 ? 0xFFF6B0 : 0xFFD040);
      } else if (f <= 4) {
        double core = 0.55 - (f - 2) * 0.15;
        if (t < core)
          c = 0xFFFFF0;
        else if (t < core + 0.2)
          c = 0xFFE860;
        else if (t < 0.82)
          c = 0xFF9428;
        else
          c = 0xD8381C;
      } else {  // from frame 5 on the smoke cloud below takes over
        continue;
      }
      img.set(ox + x, oy + y, c);
    }
  if (f >= 2 && f <= 5) {  // debris: dark chips with a glowing edge, flying outwards
    for (int k = 0; k < 8; k++) {
      double a = k * 0.785 + 0.3 + (k & 1) * 0.2, rad = 3.0 + (f - 2) * (1.1 + (k % 3) * 0.2);
      int x = 7 + int(std::lround(std::cos(a) * rad)), y = 7 + int(std::lround(std::sin(a) * rad)) + (f - 2) / 2;
      if (x < 0 || y < 0 || x > 14 || y > 14) continue;
      img.set(ox + x, oy + y, 0xFFE070);
      img.set(ox + x + 1, oy + y, 0x3A1C06);
      img.set(ox + x, oy + y + 1, 0x3A1C06);
      img.set(ox + x + 1, oy + y + 1, 0x0A0A12);
    }
  }
  if (f >= 5) {
    // a smoke cloud of three puffs that grows and settles: lit from the top left, shaded
    // towards the bottom right, with a dark edge so it reads on the dark ground; embers
    // glow at its foot. The last frame stays on screen.
    static const double puffs[3][3] = {{5.5, 9.0, 3.6}, {10.0, 8.5, 3.4}, {7.8, 5.2, 3.8}};
    double grow = 0.7 + 0.1 * (f - 5), rise = (f - 5) * 0.5;
    auto inside = [&](double x, double y, double pad) {
      for (auto &p : puffs) {
        double dx = x - p[0], dy = y - (p[1] - rise), r = p[2] * grow + pad;
        if (dx * dx + dy * dy <= r * r) return true;
      }
      return false;
    };
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        double cx = x + 0.5, cy = y + 0.5;
        if (!inside(cx, cy, 1.0)) continue;
        uint32_t c = 0x303648;  // edge
        if (inside(cx, cy, 0.0)) {
          bool lit = !inside(cx - 1.2, cy - 1.2, 0.0), dark = !inside(cx + 1.2, cy + 1.2, 0.0);
          c = lit ? 0xC8D0E0 : dark ? 0x6E7890 : 0x9AA4BA;
        }
        img.set(ox + x, oy + y, c);
      }
    const int embers[4][2] = {{4, 13}, {8, 14}, {11, 13}, {6, 12}};
    for (int k = 0; k < 4 - (f - 5); k++) img.set(ox + embers[k][0], oy + embers[k][1], k & 1 ? 0xFF8A20 : 0xFFC040);
  }
}

// Dissolve: the tile cracks, breaks into shrinking pieces and turns to dust.
void dissolve(Image &img, int ox, int oy, const Style &st, int f) {
  Image tile(16, 16);
  single_tile(tile, 0, 0, st);
  Rng rng(uint32_t(200 + f));
  uint32_t crack = shade(st.single, -160);
  if (f == 0) {
    blit_all(img, ox, oy, tile, false);
    const int cr[][2] = {{7, 1},  {7, 2},  {6, 3}, {6, 4}, {7, 5}, {8, 6}, {8, 7}, {7, 8},  {6, 9},  {6, 10},
                         {7, 11}, {7, 12}, {2, 6}, {3, 6}, {4, 7}, {5, 7}, {9, 8}, {10, 8}, {11, 9}, {12, 9}};
    for (auto &p : cr) img.set(ox + p[0], oy + p[1], crack);
    return;
  }
  // four quarters moving apart and shrinking
  int shrink = f * 2, spread = f;
  for (int q = 0; q < 4; q++) {
    int qx = (q & 1) * 8, qy = (q >> 1) * 8;
    int dx = (q & 1) ? spread : -spread, dy = (q >> 1) ? spread : -spread;
    int size = 8 - shrink + (f == 3 ? 1 : 0);
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
        if (f >= 2 && rng.below(3) == 0) continue;
        int sx = qx + x + shrink / 2, sy = qy + y + shrink / 2;
        img.set(ox + qx + x + shrink / 2 + dx, oy + qy + y + shrink / 2 + dy + (f - 1),
                f == 3 ? shade(st.single, -60) : tile.get(sx, sy));
      }
  }
}

}  // namespace

Image make_tiles(int set) {
  const Style &st = kStyles[set];
  Image img(144, 64);
  single_tile(img, 0, 0, st);
  double_tile(img, 16, 0, st, -1);
  solid_tile(img, 32, 0, st);
  axis_tile(img, 48, 0, st, true);
  axis_tile(img, 64, 0, st, false);
  for (int f = 0; f < 4; f++) double_tile(img, 80 + 16 * f, 0, st, f);
  for (int d = 0; d < 4; d++) arrow_tile(img, 16 * d, 16, st, d);
  tele_tile(img, 64, 16, st, -1);
  for (int f = 0; f < 4; f++) tele_tile(img, 80 + 16 * f, 16, st, f);
  for (int f = 0; f < 9; f++) explosion(img, 16 * f, 32, f);
  for (int f = 0; f < 4; f++) dissolve(img, 16 * f, 48, st, f);
  return img;
}
