// Background patterns, robot sheet, overlays and the maker's pictures.
#include "pictures.h"

#include <algorithm>
#include <cmath>

#include "fonts.h"

uint32_t hsv(int h, int s, int v) {
  h = ((h % 360) + 360) % 360;
  int region = h / 60, rem = (h % 60) * 255 / 60;
  int p = v * (255 - s) / 255, q = v * (255 - s * rem / 255) / 255, t = v * (255 - s * (255 - rem) / 255) / 255;
  switch (region) {
    case 0: return rgb(v, t, p);
    case 1: return rgb(q, v, p);
    case 2: return rgb(p, v, t);
    case 3: return rgb(p, q, v);
    case 4: return rgb(t, p, v);
    default: return rgb(v, p, q);
  }
}

// One 16 x 16 background cell. Every motif has a period that divides 16, so cells tile seamlessly.
static void pattern(Image &img, int ox, int oy, int motif, int variant, uint32_t dark, uint32_t mid, uint32_t light) {
  Rng rng(uint32_t(motif * 31 + variant * 7 + 3));
  static const int wave[16] = {0, 1, 2, 2, 3, 2, 2, 1, 0, -1, -2, -2, -3, -2, -2, -1};
  int ph = variant * 4;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      int u = (x + ph) & 15, v = (y + (variant & 1) * 8) & 15;
      uint32_t c = dark;
      switch (motif) {
        case 0:  // soft checker
          if (((u >> 3) ^ (v >> 3)) & 1) c = mid;
          if ((u & 7) == 0 || (v & 7) == 0) c = mix(dark, mid, 128);
          break;
        case 1:  // diagonal stripes
          if (((u + v) & 7) < 2) c = mid;
          if (((u + v) & 7) == 0 && (variant & 2)) c = light;
          break;
        case 2:  // dot lattice
          if ((u & 7) < 2 && (v & 7) < 2) c = ((u ^ v) & 8) ? light : mid;
          break;
        case 3: {  // bricks
          int row = v >> 3, bx = (u + row * 8) & 15;
          if ((v & 7) == 7 || bx == 15)
            c = mix(dark, 0, 90);
          else if ((v & 7) == 0 || bx == 0)
            c = mid;
          break;
        }
        case 4:  // circuit traces with pads
          if ((v == 4 && u < 12) || (u == 11 && v >= 4 && v < 12) || (v == 12 && u >= 11) || (u == 3 && v > 4)) c = mid;
          if ((u == 3 && v == 4) || (u == 11 && v == 12)) c = light;
          break;
        case 5:  // waves
          if (((v + wave[u]) & 7) == 0) c = mid;
          if (((v + wave[u]) & 7) == 1) c = mix(dark, mid, 100);
          break;
        case 6:  // speckled stone
          c = rng.below(6) == 0 ? mid : (rng.below(12) == 0 ? light : dark);
          break;
        default: {  // diamond lattice
          int d = std::abs((u & 15) - 8) + std::abs((v & 15) - 8);
          if (d == 8) c = mid;
          if (d == 0 || d == 16) c = light;
          break;
        }
      }
      img.set(ox + x, oy + y, c);
    }
}

Image make_textures() {
  Image img(528, 64, 0x101018);
  for (int k = 0; k < 32; k++) {
    int hue = (k * 139 + 200) % 360;
    int motif = (k * 3) % 8;
    for (int j = 0; j < 4; j++) {
      uint32_t dark = hsv(hue, 150, 44 + j * 4), mid = hsv(hue + 10, 140, 70 + j * 4), light = hsv(hue + 20, 110, 98);
      pattern(img, 16 * k, 16 * j, motif, j, dark, mid, light);
    }
  }
  // backing strip of the scroll line: near-black with a thin neutral line above and below
  // the text, which sits on rows 2 to 9; it suits every theme's ledge
  const uint32_t strip[12] = {0x000000, 0x585C64, 0x16161A, 0x131316, 0x111114, 0x0F0F12,
                              0x0E0E10, 0x0C0C0F, 0x0B0B0D, 0x0A0A0C, 0x3A3C42, 0x000000};
  for (int y = 0; y < 12; y++) fill_rect(img, 512, y, 16, 1, strip[y]);
  return img;
}

static Image mirrored(const Image &src) {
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
  // neutral near-black plate with a thin light line, rounded corners transparent
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 104; x++) {
      int cx = std::min(x, 103 - x), cy = std::min(y, 23 - y);
      if (cx + cy < 2) continue;
      uint32_t c = mix(0x18181C, 0x08080A, y * 256 / 23);
      if (cx + cy == 2 || cx == 0 || cy == 0)
        c = 0x000000;
      else if (cx + cy == 3 || cx == 1 || cy == 1)
        c = y < 12 ? 0x70747C : 0x44464C;
      img.set(x, y, c);
    }
  return img;
}

Image make_tumo() {
  // a round, friendly creature with big eyes and two pointed ears
  Image img(32, 32);
  for (int ear = 0; ear < 2; ear++) {
    int ax = ear ? 23 : 8;
    for (int y = 1; y <= 11; y++) {
      int hw = (y - 1) / 2;
      for (int x = ax - hw; x <= ax + hw; x++) {
        bool edge = x == ax - hw || x == ax + hw || y == 1;
        img.set(x, y, edge ? 0x103018 : (std::abs(x - ax) < hw - 1 ? 0xF0A0A0 : 0x58B868));
      }
    }
  }
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      double dx = x - 15.5, dy = y - 18.0, d = std::sqrt(dx * dx + dy * dy * 1.1);
      if (d < 13.5) {
        double light = (-dx - dy) / 12.0;
        uint32_t c = mix(0x40B060, 0xA0F0A0, int(std::clamp(0.35 + light * 0.5, 0.0, 1.0) * 256));
        if (d > 12.5) c = 0x103018;
        if (dy > 4 && std::abs(dx) < 7 && d < 12.0) c = mix(c, 0xF0F0C0, 170);  // belly
        img.set(x, y, c);
      }
    }
  for (int side = 0; side < 2; side++) {
    int ex = side ? 19 : 9;
    fill_rect(img, ex, 12, 4, 6, 0xFFFFFF);
    fill_rect(img, ex + 1 + side, 14, 2, 3, 0x102040);
    img.set(ex + 1 + side, 14, 0x80C0FF);
    img.set(ex - 1, 12, 0x103018);
  }
  fill_rect(img, 14, 21, 4, 1, 0x602020);
  img.set(13, 20, 0x602020);
  img.set(18, 20, 0x602020);
  img.set(7, 19, 0xF08080);
  img.set(24, 19, 0xF08080);
  return img;
}

bool logo_width_ok(int w) {
  if (w <= 0 || w > 320) return false;
  int rest = (320 - w) / 2;
  return (360 - rest) % 4 == 0;
}

Image make_logo(const GlyphSet &g) {
  const int w = 256;  // rest position 32: 360 - 32 = 328 is a multiple of 4
  Image img(w, 56);
  LetterStyle st;
  st.scale = 4;
  st.ramp = {0xFFFFFF, 0xFFD870, 0xE87020};
  st.outline = 0x301000;
  st.outline_w = 1;
  st.extrude = 3;
  st.extrude_col = 0xA04010;
  st.bevel = true;
  st.spacing = 1;
  draw_letters_centred(img, w / 2, 0, g, "KITESTONE", st);
  LetterStyle sub;
  sub.scale = 1;
  sub.ramp = {0xA0E8FF, 0x60A0E0};
  sub.outline_w = 0;
  sub.spacing = 3;
  int y = letters_height(st) + 4;
  draw_letters_centred(img, w / 2, y, g, "GAMES", sub);
  for (int x = 40; x < w - 40; x++)
    if (std::abs(x - w / 2) > 30) img.set(x, y + 3, mix(0x2060A0, 0x000000, std::abs(x - w / 2) * 2));
  return img;
}
