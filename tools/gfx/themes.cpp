// Theme pictures: night orbit (0), sunset grid (1) and circuit jungle (2).
#include "themes.h"

#include <algorithm>
#include <cmath>

#include "fonts.h"
#include "letterforms.h"
#include "pictures.h"

namespace {

struct Look {
  std::vector<uint32_t> sky;
  std::vector<uint32_t> title_ramp;
  uint32_t title_outline, title_extrude;
  uint32_t panel, rim;  // the calm panels behind the game's texts
  uint32_t bar_top, bar_bottom, bar_line;
};

const Look kLooks[3] = {
    {{0x05050A, 0x0C1430, 0x140A28, 0x28144C},
     {0xFFFFF0, 0xFFE070, 0xF09020, 0xC05010},
     0x200800,
     0x7A3010,
     0x0A0C24,
     0x3A72D0,
     0x2A3470,
     0x0E1234,
     0x8090E0},
    {{0x140A28, 0x3A0C2C, 0x6C1A50, 0xA82C7C, 0xD83040, 0xFF8A20, 0xFFC040},
     {0xFFFFFF, 0xA8F8FF, 0x40C8F0, 0x2060C0},
     0x10082A,
     0x501868,
     0x1C0828,
     0xFF80C8,
     0x5A1A60,
     0x200830,
     0xFFA0C0},
    {{0x05050A, 0x0A1A0C, 0x143218, 0x143218},
     {0xF8FFE0, 0xC8F860, 0x70D030, 0x308818},
     0x061404,
     0x1E4A14,
     0x04140A,
     0x5CC05C,
     0x1C4A24,
     0x081A0C,
     0x90F090},
};

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A sky from top to bottom through palette steps, ordered-dithered between neighbouring
// steps instead of blended: the pixel-art way to shade, and it stays inside the palette.
void dithered_sky(Image &img, int x0, int y0, int w, int h, const std::vector<uint32_t> &stops) {
  int segs = int(stops.size()) - 1;
  for (int y = y0; y < y0 + h; y++) {
    int pos = h > 1 ? (y - y0) * segs * 16 / (h - 1) : 0;
    int s = std::min(pos / 16, segs - 1), f = pos - s * 16;
    for (int x = x0; x < x0 + w; x++) img.set(x, y, f > kBayer[y & 3][x & 3] ? stops[s + 1] : stops[s]);
  }
}

void stars(Image &img, int count, int seed, int ymax) {
  Rng rng{uint32_t(seed)};
  for (int i = 0; i < count; i++) {
    int x = rng.below(320), y = rng.below(ymax), b = rng.below(100);
    uint32_t c = b < 60 ? 0x6068A0 : (b < 90 ? 0xB0B8E8 : 0xFFFFFF);
    if (rng.below(3) == 0) c = mix(c, 0xFFE0A0, 100);
    img.set(x, y, mix(img.get(x, y), c, 220));
    if (b >= 97) {  // a few bright twinkles
      img.set(x - 1, y, 0x8088C0);
      img.set(x + 1, y, 0x8088C0);
      img.set(x, y - 1, 0x8088C0);
      img.set(x, y + 1, 0x8088C0);
    }
  }
}

void disc(Image &img, double cx, double cy, double r, uint32_t (*colour)(double, double, double, void *), void *ctx) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; y++)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; x++) {
      double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d <= r && x >= 0 && y >= 0 && x < img.w && y < img.h) img.set(x, y, colour(dx / r, dy / r, d / r, ctx));
    }
}

uint32_t planet_colour(double u, double v, double, void *) {
  int band = int((v + 1.0) * 9.0 + std::sin(u * 3.0) * 0.8);
  uint32_t base = (band & 1) ? 0x5A3C8A : 0x4A3078;
  if (band % 5 == 2) base = 0x7A4C90;
  double light = std::clamp(0.55 - u * 0.5 - v * 0.45, 0.0, 1.0);
  return mix(shade(base, -170), shade(base, 30), int(light * 256));
}

uint32_t sun_colour(double, double v, double, void *) { return mix(0xFFF080, 0xFF4890, int((v + 1.0) * 128)); }

// Areas of a picture that hold lettering, panels or the hero: x, y, w, h.
struct Box {
  int x, y, w, h;
};
using Boxes = std::vector<Box>;

bool hits(const Boxes &keep, int x, int y, int w, int h, int margin) {
  for (const Box &b : keep)
    if (x < b.x + b.w + margin && b.x < x + w + margin && y < b.y + b.h + margin && b.y < y + h + margin) return true;
  return false;
}

// Scene shared by the pictures of a theme.
// On the title the sun of theme 1 sets beside the lettering, elsewhere in the middle.
// Theme 2's traces and chips stay out of the boxes in keep.
Image backdrop(int t, bool title = false, const Boxes &keep = {}) {
  const Look &L = kLooks[t];
  Image img(320, 240);
  if (t == 0) {
    dithered_sky(img, 0, 0, 320, 240, L.sky);
    stars(img, 260, 11, 240);
    disc(img, 262, 262, 96, planet_colour, nullptr);
    for (int x = 120; x < 320; x++) {  // planet ring
      double u = (x - 262) / 150.0;
      if (std::abs(u) > 1.0) continue;
      int y = 262 - int(std::sqrt(1 - u * u) * 26) + int(u * 20);
      double front = std::abs(u);
      if (front > 0.64 || y < 262 - 96)
        for (int k = 0; k < 3; k++) img.set(x, y + k, mix(0x9070B0, 0x302050, k * 90));
    }
  } else if (t == 1) {
    dithered_sky(img, 0, 0, 320, 150, L.sky);
    stars(img, 90, 23, 70);
    int sx = title ? 38 : 160, sy = title ? 62 : 118, sr = title ? 34 : 58;
    disc(img, sx, sy, sr, sun_colour, nullptr);
    for (int y = sy - 22; y < sy + sr; y += 7)  // stripes cut through the sun
      fill_rect(img, sx - sr, y, 2 * sr, 2 + (y - sy + 22) / 14, img.get(0, y));
    dithered_sky(img, 0, 150, 320, 90, {0x28144C, 0x140A28, 0x05050A});
    for (int y = 150; y < 240; y++) {  // perspective grid floor
      int depth = y - 148;
      for (int k = -20; k <= 20; k++) {
        int x = 160 + k * depth * 3 / 4;
        if (x >= 0 && x < 320) img.set(x, y, mix(0xFF60C0, 0x2A0838, 255 - std::min(255, depth * 4)));
      }
    }
    for (int d = 2; d < 92; d = d * 5 / 4 + 1) fill_rect(img, 0, 148 + d, 320, 1, mix(0xFF60C0, 0x2A0838, 150 - d));
    fill_rect(img, 0, 149, 320, 1, 0xFFA0E0);
  } else {
    dithered_sky(img, 0, 0, 320, 240, L.sky);
    Rng rng(77);
    for (int i = 0; i < 90; i++) {  // circuit traces with pads
      int x = rng.below(40) * 8, y = rng.below(30) * 8, len = 3 + rng.below(6);
      int dx = rng.below(2), dy = 1 - dx;
      uint32_t c = rng.below(4) == 0 ? 0x30A040 : 0x1A5A24;
      if (hits(keep, x - 2, y - 2, dx * len * 8 + 4, dy * len * 8 + 4, 3)) continue;
      for (int k = 0; k < len * 8; k++) img.set(x + dx * k, y + dy * k, c);
      int ex = x + dx * len * 8, ey = y + dy * len * 8;
      fill_rect(img, ex - 1, ey - 1, 3, 3, shade(c, 60));
      img.set(ex, ey, 0x04140A);
    }
    for (int i = 0; i < 12; i++) {  // chips, lit from the top left like every other object
      int x = rng.below(36) * 8 + 4, y = rng.below(26) * 8 + 4, w = i < 4 ? 36 : 20, h = i < 4 ? 20 : 12;
      if (hits(keep, x - 2, y - 3, w + 5, h + 7, 3)) continue;
      fill_rect(img, x + 2, y + 2, w, h, 0x05050A);  // its shadow on the board
      for (int j = 0; j < h; j++)
        for (int k = 0; k < w; k++) {
          uint32_t c = (k + j) % 5 == 0 ? 0x0F2612 : 0x0A1A0C;
          if (j == 0 || k == 0) c = 0x1E5226;
          if (j == h - 1 || k == w - 1) c = 0x050E06;
          img.set(x + k, y + j, c);
        }
      img.set(x + 3, y + 3, 0x348A3C);  // the notch by pin one
      for (int k = 2; k < w - 2; k += 3) {
        fill_rect(img, x + k, y - 2, 2, 2, 0x5CC05C);
        img.set(x + k + 1, y - 1, 0x348A3C);
        fill_rect(img, x + k, y + h, 2, 2, 0x348A3C);
        img.set(x + k, y + h, 0x5CC05C);
      }
    }
    // canopy shade towards the edges and corners, ordered-dithered between the board's
    // colour and the dark, so it stays inside the palette without a hard ring
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        double u = (x - 159.5) / 160.0, v = (y - 119.5) / 120.0, r = u * u + v * v;
        double a = std::clamp((r - 0.25) / 1.0, 0.0, 1.0) * 0.8;
        if (a * 16 > kBayer[y & 3][x & 3] + 0.5) img.set(x, y, 0x0A1A0C);
      }
  }
  return img;
}

// A calm panel behind texts: darkened backdrop with a thin rim. Each theme frames it its
// own way: the night orbit with cut corners, the sunset grid with a second, inner rim, the
// circuit board with square corners and solder pads.
void panel(Image &img, int x, int y, int w, int h, const Look &L, int alpha = 190) {
  int t = int(&L - kLooks);
  int cut = t == 2 ? 0 : 3;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      int cx = std::min(i, w - 1 - i), cy = std::min(j, h - 1 - j);
      if (cx + cy < cut) continue;
      uint32_t c = mix(img.get(x + i, y + j), L.panel, alpha);
      if ((cut && cx + cy == cut) || cx == 0 || cy == 0)
        c = L.rim;
      else if (cx == 1 || cy == 1 || (cut && cx + cy == cut + 1))
        c = shade(L.panel, -120);
      else if (t == 1 && (cx == 3 || cy == 3) && cx >= 3 && cy >= 3)
        c = shade(L.rim, -110);                                                                // the inner rim
      if (t == 2 && cx <= 2 && cy <= 2) c = cx == 1 && cy == 1 ? 0x05050A : shade(L.rim, 60);  // pads
      img.set(x + i, y + j, c);
    }
}

// Every banner is the one display lettering; only the ink ramp follows the theme.
LetterStyle title_style(const Look &L, int scale) { return display_style(scale, L.title_ramp); }

// The options a panel's screen offers, listed in the hand-drawn glyphs at size beside the
// game's own texts: a divider on the left, then one option a line, each led by a small
// lettering-coloured bullet, so the player sees every choice while the game shows one.
void option_list(Image &img, int x, int y, int pitch, const GlyphSet &g, const std::vector<const char *> &options,
                 const Look &L) {
  fill_rect(img, x - 8, y - 2, 1, int(options.size()) * pitch, shade(L.rim, -60));
  LetterStyle st;
  st.scale = 1;
  st.ramp = {L.title_ramp[1]};
  st.outline_w = 0;
  for (size_t i = 0; i < options.size(); i++) {
    int ly = y + int(i) * pitch;
    fill_rect(img, x, ly + 2, 3, 3, L.title_ramp[2]);
    draw_letters(img, x + 6, ly, g, options[i], st);
  }
}

}  // namespace

void blit_scaled(Image &dst, int dx, int dy, const Image &src, int sx, int sy, int sw, int sh, int s) {
  for (int j = 0; j < sh * s; j++)
    for (int i = 0; i < sw * s; i++) {
      uint32_t c = src.get(sx + i / s, sy + j / s);
      if (c != KEY) dst.set(dx + i, dy + j, c);
    }
}

// The hero standing on the scene with a soft floor shadow under its feet (row 50 of the pose).
static void hero_at(Image &img, int x, int y, const Image &hero, int floor = 51) {
  for (int j = 0; j < 4; j++)
    for (int i = 8; i < 48; i++)
      if (std::abs(i - 28) * 4 + j * 20 < 80)
        img.set(x + i, y + floor + j - 1, mix(img.get(x + i, y + floor + j - 1), 0x000000, 130));
  blit_all(img, x, y, hero);
}

// The title's panel holds the menu, the lists, the credits and the prompts. Its top rim is
// on rows 106 and 107, right above the row where the credits are cut off; a raised tab from
// x 58 to 261 makes room for the menu's first row at y 100. Its sides run down off the
// bottom of the screen, so every text down to row 239 sits inside it.
static bool in_title_panel(int x, int y) {
  if (x < 4 || x > 315 || y < 96) return false;
  if (y < 106) {  // the tab, with cut corners
    if (x < 58 || x > 261) return false;
    int cx = std::min(x - 58, 261 - x), cy = y - 96;
    return cx + cy >= 3;
  }
  int cx = std::min(x - 4, 315 - x), cy = y - 106;
  bool under_tab = x >= 56 && x <= 263;
  return under_tab || cx + cy >= 3;
}

static void title_panel(Image &img, const Look &L, int alpha) {
  Image src = img;
  for (int y = 96; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      if (!in_title_panel(x, y)) {
        // beside the rim the scene dims as under the panel, so a bright shape cut by the
        // rim does not stick out at the screen's edge
        if (y >= 106 && (x < 4 || x > 315)) img.set(x, y, mix(src.get(x, y), L.panel, alpha));
        continue;
      }
      // distance to the outside, up to 2: the rim is two pixels wide; the screen's bottom
      // edge is not an outside
      int edge = 3;
      auto in = [](int i, int j) { return j > 239 || in_title_panel(i, j); };
      for (int d = 1; d <= 2 && edge == 3; d++)
        for (int k = -d; k <= d && edge == 3; k++)
          if (!in(x + k, y - d) || !in(x - d, y + k) || !in(x + d, y + k)) edge = d;
      uint32_t c = mix(src.get(x, y), L.panel, alpha);
      if (y < 106) c = mix(c, L.rim, 14);  // the tab reads as a raised step
      if (edge == 1) c = L.rim;
      if (edge == 2) c = shade(L.rim, -130);
      img.set(x, y, c);
    }
}

// A raised trace of the circuit title along a path of straight and 45 degree runs: two
// pixels wide, lit on its upper edge, ending in a pad with a drilled hole.
static void raised_trace(Image &img, const std::vector<std::pair<int, int>> &path) {
  for (size_t i = 0; i + 1 < path.size(); i++) {
    int x = path[i].first, y = path[i].second, tx = path[i + 1].first, ty = path[i + 1].second;
    int dx = (tx > x) - (tx < x), dy = (ty > y) - (ty < y);
    for (;; x += dx, y += dy) {
      bool upright = dx == 0;
      img.set(x, y, 0x5CC05C);
      img.set(upright ? x + 1 : x, upright ? y : y + 1, 0x1E5226);
      if (x == tx && y == ty) break;
    }
  }
  int ex = path.back().first, ey = path.back().second;
  fill_rect(img, ex - 2, ey - 2, 5, 5, 0x348A3C);
  fill_rect(img, ex - 2, ey - 2, 5, 1, 0xA8EC88);
  fill_rect(img, ex - 2, ey - 2, 1, 5, 0x5CC05C);
  img.set(ex, ey, 0x05050A);
}

// The circuit title's place: Zibo stands on the board's big chip, which the main buses feed
// from the screen's edges, round the lettering.
static void circuit_title_board(Image &img) {
  raised_trace(img, {{0, 2}, {305, 2}, {316, 13}, {316, 88}, {313, 88}});
  raised_trace(img, {{0, 6}, {301, 6}, {311, 16}, {311, 80}});
  raised_trace(img, {{0, 22}, {8, 30}, {8, 68}, {16, 76}, {16, 91}});
  raised_trace(img, {{0, 40}, {3, 43}, {3, 91}});
  // signals running along the top bus
  for (int x : {40, 132, 226}) fill_rect(img, x, 2, 4, 1, 0xECFFB0);
  // the chip under Zibo's feet, lit from the top left, pins along its bottom and sides
  const int cx = 252, cy = 84, cw = 58, ch = 10;
  fill_rect(img, cx + 2, cy + 2, cw, ch, 0x05050A);
  for (int j = 0; j < ch; j++)
    for (int i = 0; i < cw; i++) {
      uint32_t c = (i + j) % 5 == 0 ? 0x0F2612 : 0x0A1A0C;
      if (j == 0 || i == 0) c = 0x348A3C;
      if (j == ch - 1 || i == cw - 1) c = 0x050E06;
      img.set(cx + i, cy + j, c);
    }
  img.set(cx + 3, cy + 3, 0x5CC05C);
  for (int i = 3; i < cw - 3; i += 4) {
    fill_rect(img, cx + i, cy + ch, 2, 2, 0x5CC05C);
    img.set(cx + i + 1, cy + ch + 1, 0x348A3C);
  }
  for (int j = 3; j < ch - 2; j += 3) {
    fill_rect(img, cx - 2, cy + j, 2, 1, 0x5CC05C);
    fill_rect(img, cx + cw, cy + j, 2, 1, 0x348A3C);
  }
}

// Where each theme puts its lettering and its hero: the night orbit keeps Zibo to the right
// of his name, the sunset grid puts him first, in front of the sun, and the circuit board
// stands him on its chip, cheering.
Image make_title(int t, const GlyphSet &g, const Image &hero) {
  const Look &L = kLooks[t];
  const int word_x[3] = {136, 184, 136}, hero_x[3] = {252, 10, 252};
  // the circuit board runs on under the panel, where the panel dims it to a quiet texture
  Boxes keep = {{word_x[t] - 112, 6, 226, 84}, {hero_x[t], 28, 56, 62}};
  keep.push_back(t == 2 ? Box{0, 90, 320, 18} : Box{0, 92, 320, 148});
  if (t == 2) keep.push_back({0, 0, 320, 10}), keep.push_back({0, 0, 20, 96}), keep.push_back({246, 0, 74, 100});
  Image img = backdrop(t, true, keep);
  if (t == 2) circuit_title_board(img);
  LetterStyle st = title_style(L, 9);
  draw_letters_centred(img, word_x[t], 10, g, "ZIBO", st);
  hero_at(img, hero_x[t], 32, hero);
  title_panel(img, L, t == 1 ? 200 : 180);
  return img;
}

uint32_t theme_rim(int t) { return kLooks[t].rim; }

Image make_letsgo(int t, const GlyphSet &g, const Image &hero) {
  const Look &L = kLooks[t];
  // Zibo sets off from the middle of the night orbit, from the left of the sunset, from the
  // right of the circuit board
  const int hero_x[3] = {132, 40, 224};
  Image img = backdrop(t, false, {{0, 2, 84, 32}, {20, 54, 280, 50}, {hero_x[t] - 4, 118, 64, 62}, {34, 200, 252, 32}});
  draw_letters_centred(img, 160, 58, g, "LET'S GO!", title_style(L, 5));
  hero_at(img, hero_x[t], 122, hero);
  panel(img, 34, 200, 252, 32, L, 200);  // "PRESS A BUTTON", 8 pixels clear of the rims
  return img;
}

Image make_gameover(int t, const GlyphSet &g, const Image &hero) {
  const Look &L = kLooks[t];
  const int hero_x[3] = {248, 176, 248};
  Image img = backdrop(t, false, {{70, 12, 180, 130}, {0, 184, 168, 56}, {hero_x[t] - 4, 170, 64, 64}});
  // dim: a reddish night over the orbit and the sunset, plain dark over the green board
  // (red on a dimmed green would turn to mud)
  for (auto &p : img.px) p = mix(p, t == 2 ? 0x05050A : 0x280408, t == 2 ? 150 : 120);
  // the one lettering in each theme's alarm colour: rose red in the night, neon pink at the
  // sunset, a warning amber on the green board (red on green turns to mud)
  static const std::vector<uint32_t> alarm[3] = {{0xFFC0E4, 0xFF9090, 0xFF4848, 0xD83040},
                                                 {0xFFC0E4, 0xFF80C8, 0xE050A8, 0xA82C7C},
                                                 {0xFFF4C0, 0xFFD848, 0xFF8A20, 0xC05810}};
  LetterStyle st = display_style(7, alarm[t]);
  draw_letters_centred(img, 160, 16, g, "GAME", st);
  draw_letters_centred(img, 160, 82, g, "OVER", st);
  // "CONTINUE" and YES/NO, with both answers listed on the right; the panel runs off the
  // left edge, where the game's texts start, and the bottom, 8 pixels above the word
  panel(img, -4, 184, 172, 60, L, 210);
  option_list(img, 140, 202, 12, g, {"YES", "NO"}, L);
  hero_at(img, hero_x[t], 174, hero, 53);
  return img;
}

Image make_paused(int t, const GlyphSet &g, const Image &hero) {
  const Look &L = kLooks[t];
  // Zibo naps in the corner of the night orbit, on top of the sunset's frame, beside the
  // pause sign on the circuit board
  const int hero_x[3] = {252, 252, 204}, hero_y[3] = {176, 2, 132};
  Image img = backdrop(t, false,
                       {{0, 2, 84, 32},
                        {44, 66, 232, 60},
                        {124, 130, 72, 44},
                        {0, 188, 208, 52},
                        {hero_x[t] - 4, hero_y[t] - 4, 64, 64}});
  for (auto &p : img.px) p = mix(p, 0x000000, 90);
  draw_letters_centred(img, 160, 70, g, "PAUSED", title_style(L, 6));
  panel(img, 124, 130, 72, 44, L, 150);
  fill_rect(img, 146, 138, 10, 28, L.title_ramp[1]);  // pause sign
  fill_rect(img, 164, 138, 10, 28, L.title_ramp[1]);
  fill_rect(img, 156, 138, 2, 28, L.title_outline);
  fill_rect(img, 174, 138, 2, 28, L.title_outline);
  // "MENU" and the entry, with every entry listed on the right, level with the rows a
  // pointer picks them by; off the left edge, where the game's texts start, and the bottom
  panel(img, -4, 188, 212, 56, L, 210);
  option_list(img, 140, 195, 12, g, {"RESUME", "RESTART", "MAIN MENU"}, L);
  hero_at(img, hero_x[t], hero_y[t], hero, 53);
  return img;
}

// Inset display: dark glass with a shadowed upper-left edge and a lit lower-right edge.
static void inset(Image &img, int x, int y, int w, int h, const Look &L) {
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      int cx = std::min(i, w - 1 - i), cy = std::min(j, h - 1 - j);
      if (cx + cy < 1) continue;  // clipped corners
      uint32_t c = mix(0x000000, L.panel, j & 1 ? 150 : 190);
      if (j == 0 || i == 0)
        c = 0x000000;
      else if (j == h - 1 || i == w - 1)
        c = shade(L.bar_line, 30);
      else if (j == 1 || i == 1)
        c = mix(0x000000, L.panel, 90);
      img.set(x + i, y + j, c);
    }
}

// Recess of the time bar and the lives: a mid-grey tray, value 0.19, on which the robot's
// near-black outline stands at 4:1 and its light body at 2:1 the other way.
static void recess(Image &img, int x, int y, int w, int h) {
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      int cx = std::min(i, w - 1 - i), cy = std::min(j, h - 1 - j);
      if (cx + cy < 1) continue;
      uint32_t c = 0x6E7890;
      if (j == 0 || i == 0)
        c = 0x0A0A12;
      else if (j == h - 1 || i == w - 1)
        c = 0x9AA4BA;
      img.set(x + i, y + j, c);
    }
}

// The time bar, full, in the tray at x 143 to 304, rows 18 to 29: an ink outline around
// cells of the theme's lettering ramp, lit on top, notched every 8 pixels. The game drains
// it from the right with copies of the tray's empty row 17 and frames the lives beside it.
static void time_bar(Image &img, const Look &L) {
  fill_rect(img, 143, 18, 162, 12, 0x0A0A12);
  for (int x = 144; x < 304; x++) {
    bool notch = (x - 144) % 8 == 7;
    img.set(x, 19, notch ? L.title_ramp[2] : L.title_ramp[1]);
    for (int y = 20; y < 28; y++) img.set(x, y, notch ? L.title_ramp[3] : L.title_ramp[2]);
    img.set(x, 28, L.title_ramp[3]);
  }
}

Image make_top(int t, const GlyphSet &g) {
  const Look &L = kLooks[t];
  Image img(320, 48);
  vgradient(img, 0, 0, 320, 32, {L.bar_top, L.bar_bottom});
  vgradient(img, 0, 32, 128, 16, {L.bar_bottom, shade(L.bar_bottom, -80)});
  fill_rect(img, 0, 0, 320, 1, shade(L.bar_line, 80));
  fill_rect(img, 128, 31, 192, 1, L.bar_line);
  fill_rect(img, 127, 31, 1, 17, L.bar_line);
  fill_rect(img, 0, 47, 128, 1, L.bar_line);
  // LEVEL and TIME (small text on rows 6 to 13) in one display ending at row 14,
  // the time bar and the lives (16 x 16 icons at x 144 to 303, rows 16 to 31) in a recess
  inset(img, 136, 2, 186, 13, L);
  recess(img, 141, 16, 166, 16);
  time_bar(img, L);
  draw_letters(img, 16, 7, g, "ZIBO", title_style(L, 4));  // the title lettering, at a third
  fill_rect(img, 128, 32, 192, 16, KEY);
  return img;
}
