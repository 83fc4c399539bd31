// In-play backdrops: one painted place per level band and theme, seamless both ways, that the
// game scrolls slowly under the empty cells. Each echoes its theme's title: planets and stars
// for the night orbit, a striped sun over a grid for the sunset, a board of traces and chips
// for the circuit jungle. Everything stays in the ground band (luminance 0.03 or less), so
// the tiles float over a dark, quiet place.
#include "backdrops.h"

#include <algorithm>
#include <cmath>

#include "core/backdrop.h"
#include "pictures.h"

namespace {

const int W = BACKDROP_W, H = BACKDROP_H, PAD = BACKDROP_PAD;
const double PI = 3.14159265358979;
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Five steps of one place, dark to light: ink, shadow, ground, mid, lit.
struct Steps {
  uint32_t c[5];
};

// One backdrop being painted: coordinates wrap, so shapes cross the edges seamlessly.
struct Canvas {
  Image &img;
  int oy;
  Steps s;
  static int wrap(int v, int n) { return ((v % n) + n) % n; }
  void put(int x, int y, int step) { img.set(wrap(x, W), oy + wrap(y, H), s.c[std::clamp(step, 0, 4)]); }
  // a level between steps (0 ink to 4 lit), ordered-dithered to its two neighbours
  void level(int x, int y, double v) {
    v = std::clamp(v, 0.0, 4.0);
    int lo = std::min(3, int(v));
    double f = v - lo;
    put(x, y, f * 16 > kBayer[wrap(y, 4)][wrap(x, 4)] + 0.5 ? lo + 1 : lo);
  }
  int step_at(int x, int y) const {
    uint32_t c = img.get(wrap(x, W), oy + wrap(y, H));
    for (int i = 0; i < 5; i++)
      if (s.c[i] == c) return i;
    return 0;
  }
};

// Soft clouds in -1..1 that repeat across the backdrop: value noise on lattices that divide
// the period, three octaves, smoothly interpolated.
struct Clouds {
  std::vector<double> v[3];
  static const int nx[3], ny[3];
  explicit Clouds(uint32_t seed) {
    Rng rng(seed);
    for (int o = 0; o < 3; o++)
      for (int i = 0; i < nx[o] * ny[o]; i++) v[o].push_back(rng.below(2001) / 1000.0 - 1.0);
  }
  double at(int x, int y) const {
    double sum = 0, amp = 0.6;
    for (int o = 0; o < 3; o++, amp *= 0.5) {
      double fx = x * nx[o] / double(W), fy = y * ny[o] / double(H);
      int ix = int(std::floor(fx)), iy = int(std::floor(fy));
      double tx = fx - ix, ty = fy - iy;
      tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
      auto g = [&](int i, int j) {
        int at = ((j % ny[o]) + ny[o]) % ny[o] * nx[o] + ((i % nx[o]) + nx[o]) % nx[o];
        return v[o][size_t(at)];
      };
      double a = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * tx,
             b = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * tx;
      sum += amp * (a + (b - a) * ty);
    }
    return std::clamp(sum, -1.0, 1.0);
  }
};
const int Clouds::nx[3] = {5, 10, 20}, Clouds::ny[3] = {4, 8, 16};

// A sphere lit from the top left: level by light, bands across it, a lit rim on the lit
// side and dark ink on the far side.
struct Globe {
  double cx, cy, r;
  double bands;  // stripes across a gas giant (0: none)
  int craters;   // pits of a moon
};

bool in_globe(const Globe &g, int x, int y) {
  double dx = x - g.cx, dy = y - g.cy;
  return dx * dx + dy * dy <= g.r * g.r;
}

void paint_globe(Canvas &cv, const Globe &g, uint32_t seed) {
  Rng rng(seed);
  struct Pit {
    double x, y, r;
  };
  std::vector<Pit> pits;
  for (int i = 0; i < g.craters; i++)
    pits.push_back({g.cx + (rng.below(140) - 70) / 100.0 * g.r, g.cy + (rng.below(140) - 70) / 100.0 * g.r,
                    2.0 + rng.below(int(g.r / 5) + 2)});
  for (int y = int(g.cy - g.r) - 1; y <= int(g.cy + g.r) + 1; y++)
    for (int x = int(g.cx - g.r) - 1; x <= int(g.cx + g.r) + 1; x++) {
      double u = (x - g.cx) / g.r, v = (y - g.cy) / g.r, d2 = u * u + v * v;
      if (d2 > 1.0) continue;
      double z = std::sqrt(1.0 - d2);
      double light = std::max(0.0, -0.55 * u - 0.55 * v + 0.63 * z);  // from the top left, a little in front
      double lv = 0.7 + 3.0 * light;
      if (g.bands > 0) lv += 0.55 * std::sin(v * g.bands + 0.6 * std::sin(u * 3.0));
      for (const Pit &p : pits) {
        double px = x - p.x, py = y - p.y, pd = std::sqrt(px * px + py * py);
        if (pd < p.r)
          lv += (px + py) > 0 ? -0.2 : -0.9;  // a pit: shaded wall on the lit side
        else if (pd < p.r + 1.2 && px + py > 0)
          lv += 0.8;  // its lit far rim
      }
      if (d2 > 0.86 && u + v < -0.3) lv = std::max(lv, 3.6);  // lit limb
      cv.level(x, y, std::min(lv, 4.0));
    }
}

// A ring seen nearly edge-on at a tilt, drawn after its globe: the front half crosses it,
// the back half hides behind it.
void paint_ring(Canvas &cv, const Globe &g, double tilt) {
  for (double a = 0; a < 2 * PI; a += 0.002) {
    bool front = std::sin(a) > 0;
    for (int k = 0; k < 5; k++) {
      if (k == 2) continue;  // the gap in the ring
      double rr = g.r * (1.45 + 0.09 * k);
      double x = g.cx + rr * std::cos(a), y = g.cy + rr * std::sin(a) * 0.26 + rr * std::cos(a) * tilt;
      int ix = int(std::lround(x)), iy = int(std::lround(y));
      if (!front && in_globe(g, ix, iy)) continue;
      int step = k == 0 || k == 4 ? 3 : 4;
      if (std::cos(a) > 0.55 && !front) step = 2;  // the far side in the globe's shadow
      cv.put(ix, iy, step);
    }
  }
}

void starfield(Canvas &cv, uint32_t seed, int count, int y0, int y1) {
  Rng rng(seed);
  for (int i = 0; i < count; i++) {
    int x = rng.below(W), y = y0 + rng.below(std::max(1, y1 - y0)), b = rng.below(100);
    if (cv.step_at(x, y) > 2) continue;
    cv.put(x, y, b < 70 ? 3 : 4);
    if (b >= 94) {  // a bright one with its glint
      cv.put(x - 1, y, 3);
      cv.put(x + 1, y, 3);
      cv.put(x, y - 1, 3);
      cv.put(x, y + 1, 3);
    }
  }
}

// The night orbit: space over nebulae, with the band's own planet and moons.
void paint_orbit(Canvas &cv, int band) {
  Clouds neb(11 + band * 7);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) cv.level(x, y, 1.3 + 1.6 * neb.at(x, y));
  starfield(cv, 5 + band, 260, 0, H);
  static const Globe globes[4][3] = {
      // harbour blues: a ringed giant low on the right, two moons
      {{232, 132, 40, 9.0, 0}, {70, 44, 9, 0, 3}, {130, 176, 5, 0, 1}},
      // reef teals: a banded world upper left, a small one far away
      {{88, 70, 34, 13.0, 0}, {244, 160, 12, 0, 4}, {190, 30, 4, 0, 0}},
      // ruin browns: a great cratered moon filling the lower left
      {{96, 150, 62, 0, 14}, {258, 50, 10, 0, 3}, {200, 110, 4, 0, 0}},
      // cavern violets: a ringed world in the middle, a moon at its side
      {{170, 96, 30, 7.0, 0}, {56, 166, 14, 0, 5}, {282, 34, 6, 0, 1}},
  };
  const bool ringed[4] = {true, false, false, true};
  const double tilt[4] = {-0.18, 0, 0, 0.14};
  for (int i = 2; i >= 0; i--) {
    const Globe &g = globes[band][i];
    paint_globe(cv, g, 31 + band * 5 + i);
    if (i == 0 && ringed[band]) paint_ring(cv, g, tilt[band]);
  }
}

// The sunset grid: sky over a horizon, the band's sun (or moon) and skyline, and a grid floor
// that fades into the dark where the picture wraps to the top of the sky.
void paint_sunset(Canvas &cv, int band) {
  const int hy = 118;
  Clouds haze(41 + band);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double v;
      if (y < hy)
        v = 0.6 + 2.0 * std::pow(y / double(hy), 1.6) + 0.25 * haze.at(x, y);
      else
        v = 2.1 - 1.4 * std::min(1.0, (y - hy) / 70.0);
      cv.level(x, y, v);
    }
  starfield(cv, 60 + band, band == 3 ? 160 : 70, 0, hy - 50);
  // the sun sits on the horizon, striped across its lower half; the night band has a moon
  const int sun_x[4] = {92, 226, 160, 248}, sun_r[4] = {40, 34, 46, 16};
  int sx = sun_x[band], sr = sun_r[band], sy = band == 3 ? 44 : hy - 4;
  for (int y = sy - sr; y <= sy + sr && y < hy; y++)
    for (int x = sx - sr; x <= sx + sr; x++) {
      double dx = x - sx, dy = y - sy;
      if (dx * dx + dy * dy > sr * sr) continue;
      if (band == 3) {  // a crescent: the moon lit from the left
        double ox = dx + sr * 0.45, oy = dy - sr * 0.2;
        if (ox * ox + oy * oy < sr * sr * 0.8) continue;
        cv.put(x, y, 4);
        continue;
      }
      int rel = y - (sy - sr * 2 / 3);
      if (rel > 0 && rel % 7 < 1 + rel / 9) {  // stripes, widening towards the horizon
        cv.put(x, y, 2);
        continue;
      }
      cv.level(x, y, 4.0 - 0.6 * std::max(0.0, -dy) / sr);
    }
  // the skyline against the glow, in shadow with a few lit windows or a lit ridge
  Rng rng(71 + band);
  if (band == 0 || band == 3) {  // a city
    for (int x = 0; x < W;) {
      int bw = 8 + rng.below(14), bh = 6 + rng.below(band == 0 ? 30 : 18), gap = rng.below(3);
      for (int y = hy - bh; y < hy; y++)
        for (int i = 0; i < bw; i++) {
          bool window = (i % 4 == 2) && ((y - hy) % 5 == -3) && rng.below(3) == 0;
          cv.put(x + i, y, window ? 3 : (i == 0 || y == hy - bh ? 1 : 0));
        }
      x += bw + gap;
    }
  } else {  // mesas and dunes, repeating across: whole periods only
    for (int x = 0; x < W; x++) {
      double top = band == 1 ? 5 + 4 * std::sin(2 * PI * x / 80.0) + 3 * std::sin(2 * PI * x / 32.0 + 1)
                             : 8 + 10 * std::max(0.0, std::sin(2 * PI * x / 160.0 + 0.4)) +
                                   5 * std::max(0.0, std::sin(2 * PI * x / 64.0 + 2));
      int ty = hy - int(std::lround(top));
      for (int y = ty; y < hy; y++) cv.put(x, y, y == ty ? 2 : 1);
    }
  }
  // the floor: a lit horizon, cross lines closing up towards it, long lines every 32 pixels
  for (int x = 0; x < W; x++) cv.put(x, hy, 4);
  for (int d = 3, k = 0; hy + d < H - 6; d = d * 3 / 2 + 2, k++)
    for (int x = 0; x < W; x++) cv.level(x, hy + d, std::max(2.4, 3.8 - 0.03 * d));
  for (int y = hy + 1; y < H - 6; y++) {
    double v = 3.6 - 0.018 * (y - hy);
    for (int x = 0; x < W; x += 32) cv.level(x + (band * 8), y, std::max(2.2, v));
  }
}

// A trace from (x, y) heading (dx, dy): straight on, a 45 degree jog (turn -1 or 1) from
// step bend for jog steps, then straight on again in the first heading, ending in a via.
void trace(Canvas &cv, int x, int y, int dx, int dy, int len, int bend, int turn, int jog) {
  for (int i = 0; i < len; i++) {
    int sx = dx, sy = dy;
    if (i >= bend && i < bend + jog) sx = dx - turn * dy, sy = dy + turn * dx;
    x += sx, y += sy;
    cv.put(x, y, 3);
    if (sx && sy) cv.put(x - sx, y, 3);  // diagonals stay unbroken
  }
  for (int j = -1; j <= 1; j++)
    for (int i = -1; i <= 1; i++) cv.put(x + i, y + j, i == 0 && j == 0 ? 0 : (i + j < 0 ? 4 : 3));
}

struct Chip {
  int x, y, w, h;
};

bool chips_overlap(const Chip &a, const Chip &b, int margin) {
  auto near = [](int a0, int al, int b0, int bl, int n, int m) {
    for (int s = -1; s <= 1; s++)
      if (a0 < b0 + s * n + bl + m && b0 + s * n < a0 + al + m) return true;
    return false;
  };
  return near(a.x, a.w, b.x, b.w, W, margin) && near(a.y, a.h, b.y, b.h, H, margin);
}

// A chip lit from the top left: dark body, lit top and left edge, shadow down and right,
// pins along its long sides, a notch, and traces running off from some pins.
void chip(Canvas &cv, const Chip &c, Rng &rng) {
  for (int j = 2; j < c.h + 3; j++)
    for (int i = 2; i < c.w + 3; i++) cv.put(c.x + i, c.y + j, 0);  // cast shadow
  for (int j = 0; j < c.h; j++)
    for (int i = 0; i < c.w; i++) {
      int step = (i + j) % 5 == 0 ? 2 : 1;  // a faint moulded grain
      if (j == 0 || i == 0) step = 3;
      if (j == c.h - 1 || i == c.w - 1) step = 0;
      cv.put(c.x + i, c.y + j, step);
    }
  cv.put(c.x + 3, c.y + 3, 3);
  cv.put(c.x + 4, c.y + 3, 2);
  bool across = c.w >= c.h;
  int n = across ? c.w : c.h;
  for (int k = 3; k < n - 3; k += 4)
    for (int side = 0; side < 2; side++) {
      int px = across ? c.x + k : (side ? c.x + c.w : c.x - 3), py = across ? (side ? c.y + c.h : c.y - 3) : c.y + k;
      for (int j = 0; j < (across ? 3 : 2); j++)
        for (int i = 0; i < (across ? 2 : 3); i++) cv.put(px + i, py + j, i == 0 || j == 0 ? 4 : 3);
      if (rng.below(3) == 0) {
        int len = 10 + rng.below(40), turn = rng.below(2) ? 1 : -1;
        int dx = across ? 0 : (side ? 1 : -1), dy = across ? (side ? 1 : -1) : 0;
        int sx = across ? px : (side ? px + 2 : px), sy = across ? (side ? py + 2 : py) : py;
        trace(cv, sx, sy, dx, dy, len, 3 + rng.below(len / 3), turn, 4 + rng.below(10));
      }
    }
}

// The circuit jungle: a woven board with buses running across, chips with their traces.
void paint_circuit(Canvas &cv, int band) {
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      bool weave = ((x + y) % 4 == 0) || ((x - y) % 4 == 0 && (y & 1));
      cv.level(x, y, weave ? 1.3 : 1.8);
    }
  // copper pours a step up, square with cut corners, hatched
  Rng pours(131 + band);
  for (int i = 0; i < 4; i++) {
    int px = pours.below(W), py = pours.below(H), pw = 40 + pours.below(60), ph = 24 + pours.below(40);
    for (int j = 0; j < ph; j++)
      for (int k = 0; k < pw; k++) {
        int cx = std::min(k, pw - 1 - k), cy = std::min(j, ph - 1 - j);
        if (cx + cy < 4) continue;
        bool edge = cx == 0 || cy == 0 || cx + cy == 4;
        cv.put(px + k, py + j, edge ? 3 : ((k + j) % 3 == 0 ? 1 : 2));
      }
  }
  Rng rng(151 + band * 13);
  // buses: parallel traces across the whole board, wrapping round
  for (int b = 0; b < 2; b++) {
    int y0 = 20 + b * 104 + band * 6 + rng.below(12), lines = 3 + rng.below(3);
    for (int l = 0; l < lines; l++)
      for (int x = 0; x < W; x++) {
        cv.put(x, y0 + l * 3, 3);
        if (l == 0) cv.put(x, y0 - 1, 2);
      }
    int vx = (b * 150 + band * 40 + 60) % W;  // and one down the board
    for (int l = 0; l < lines; l++)
      for (int y = 0; y < H; y++) cv.put(vx + l * 3, y, 3);
  }
  std::vector<Chip> chips;
  const int want = 5 + band % 2;
  for (int tries = 0; tries < 400 && int(chips.size()) < want; tries++) {
    Chip c{rng.below(W), rng.below(H), 0, 0};
    bool big = chips.size() < 2;
    c.w = big ? 40 + rng.below(4) * 8 : 14 + rng.below(3) * 6;
    c.h = big ? 24 + rng.below(3) * 8 : 8 + rng.below(2) * 6;
    if (rng.below(3) == 0) std::swap(c.w, c.h);
    bool clear = true;
    for (const Chip &o : chips) clear = clear && !chips_overlap(c, o, 30);
    if (clear) chips.push_back(c);
  }
  for (const Chip &c : chips) chip(cv, c, rng);
  // small parts: resistors and vias scattered between
  for (int i = 0; i < 26; i++) {
    int x = rng.below(W), y = rng.below(H);
    bool clear = true;
    for (const Chip &o : chips) clear = clear && !chips_overlap({x, y, 8, 4}, o, 6);
    if (!clear) continue;
    if (i % 2) {
      for (int k = 0; k < 8; k++) cv.put(x + k, y, k == 0 || k == 7 ? 4 : (k < 2 || k > 5 ? 3 : 1));
      for (int k = 1; k < 7; k++) cv.put(x + k, y + 1, k < 2 || k > 5 ? 2 : 0);
    } else {
      for (int j = -1; j <= 1; j++)
        for (int k = -1; k <= 1; k++) cv.put(x + k, y + j, k == 0 && j == 0 ? 0 : (k + j < 0 ? 4 : 3));
    }
  }
}

// Steps of each theme's four bands (ink, shadow, ground, mid, lit), the same families as
// the patterns: all below 0.03 luminance.
const Steps kSteps[3][4] = {
    {{{0x05050A, 0x0A0A12, 0x0C1430, 0x10204A, 0x162A5C}},
     {{0x05050A, 0x04120E, 0x08201A, 0x0E3028, 0x0C3240}},
     {{0x05050A, 0x100C08, 0x1C140C, 0x2E2014, 0x3C2A18}},
     {{0x05050A, 0x0A0614, 0x140A28, 0x28144C, 0x34185E}}},
    {{{0x05050A, 0x0A0614, 0x140A28, 0x28144C, 0x34185E}},
     {{0x05050A, 0x12040E, 0x24081C, 0x3A0C2C, 0x4C1038}},
     {{0x05050A, 0x160408, 0x2A0810, 0x3E0C18, 0x4C1020}},
     {{0x05050A, 0x0A0A12, 0x0C1424, 0x10204A, 0x162A5C}}},
    {{{0x05050A, 0x050E06, 0x0A1A0C, 0x0F2612, 0x143218}},
     {{0x05050A, 0x04120E, 0x08201A, 0x0C2A22, 0x0E3028}},
     {{0x05050A, 0x04101A, 0x081E26, 0x0A2A34, 0x0C3240}},
     {{0x05050A, 0x0A0A12, 0x12141E, 0x0F2612, 0x143218}}},
};

}  // namespace

Image make_backdrops(int theme) {
  const int pw = W + PAD, ph = H + PAD;
  Image img(pw, ph * BACKDROP_BANDS);
  for (int band = 0; band < BACKDROP_BANDS; band++) {
    Canvas cv{img, band * ph, kSteps[theme][band]};
    if (theme == 0) paint_orbit(cv, band);
    if (theme == 1) paint_sunset(cv, band);
    if (theme == 2) paint_circuit(cv, band);
    // the pad repeats the start, so windows that cross the period's end are one copy
    for (int y = 0; y < ph; y++)
      for (int x = 0; x < pw; x++)
        if (x >= W || y >= H) img.set(x, cv.oy + y, img.get(x % W, cv.oy + y % H));
  }
  return img;
}
