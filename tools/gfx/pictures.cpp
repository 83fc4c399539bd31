// Background patterns, robot sheet, overlays and the maker's pictures.
#include "pictures.h"

#include <algorithm>
#include <cmath>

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

Image rimmed(const Image &src) {
  Image out = src;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++)
      if (src.get(x, y) == KEY && (src.get(x + 1, y) != KEY || src.get(x - 1, y) != KEY || src.get(x, y + 1) != KEY ||
                                   src.get(x, y - 1) != KEY))
        out.set(x, y, ROBOT_RIM);
  return out;
}

// The robot sheet: row 0 the four facings standing (also the lives), rows 1 and 2 the two
// strides of each facing, all in the order down, up, left, right (right is left mirrored).
// Every frame is rimmed, so the robot stands off dark and grey tiles alike; the outline
// keeps him apart from the light ones.
Image make_robot(const std::map<std::string, Image> &art) {
  Image img(64, 48);
  const char *rows[3][3] = {{"zibo-down", "zibo-up", "zibo-left"},
                            {"zibo-walk-down", "zibo-walk-up", "zibo-walk-left"},
                            {"zibo-walk2-down", "zibo-walk2-up", "zibo-walk2-left"}};
  for (int r = 0; r < 3; r++) {
    for (int i = 0; i < 3; i++) {
      auto it = art.find(rows[r][i]);
      if (it != art.end()) blit_all(img, 16 * i, 16 * r, rimmed(it->second), false);
    }
    auto left = art.find(rows[r][2]);
    if (left != art.end()) blit_all(img, 48, 16 * r, rimmed(mirrored(left->second)), false);
  }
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

// Tumo is drawn by hand in maker.txt; an empty keyed picture stands in when it is missing.
Image make_tumo(const std::map<std::string, Image> &art) {
  auto it = art.find("ks-tumo");
  return it != art.end() ? it->second : Image(64, 64);
}

bool logo_width_ok(int w) {
  if (w <= 0 || w > 320) return false;
  int rest = (320 - w) / 2;
  return (360 - rest) % 4 == 0;
}

namespace {

// Paints hand-drawn letters onto img at (x, y): each ink pixel takes its row's step of the
// ramp (light to dark, top to bottom), one step lighter on edges lit from the top left and
// one darker on the shaded ones; a slate shadow falls one pixel down and right and a dark
// outline closes the whole. ramp runs dark to light; bands gives the rows of each step.
void paint_letter(Image &img, int x, int y, const Image &mask, const std::vector<uint32_t> &ramp,
                  const std::vector<int> &bands) {
  auto ink = [&](int u, int v) { return mask.get(u, v) != KEY; };
  auto shadow = [&](int u, int v) { return !ink(u, v) && ink(u - 1, v - 1); };
  for (int v = -1; v <= mask.h + 1; v++)
    for (int u = -1; u <= mask.w + 1; u++) {
      if (ink(u, v) || shadow(u, v)) continue;
      bool near = false;
      for (int dv = -1; dv <= 1; dv++)
        for (int du = -1; du <= 1; du++) near = near || ink(u + du, v + dv) || shadow(u + du, v + dv);
      if (near) img.set(x + u, y + v, 0x0C1424);
    }
  for (int v = 0; v <= mask.h; v++)
    for (int u = 0; u <= mask.w; u++) {
      if (shadow(u, v)) img.set(x + u, y + v, 0x303648);
      if (!ink(u, v)) continue;
      int step = int(bands.size()) - 1;
      while (step > 0 && v < bands[size_t(step)]) step--;
      // bands[i] is the first row of step i counted from the top (the lightest)
      int k = int(ramp.size()) - 2 - step;
      if (!ink(u, v - 1) || !ink(u - 1, v)) k++;
      if (!ink(u, v + 1) || !ink(u + 1, v)) k--;
      k = std::max(0, std::min(int(ramp.size()) - 1, k));
      img.set(x + u, y + v, ramp[size_t(k)]);
    }
}

const Image &art_or_blank(const std::map<std::string, Image> &art, const std::string &name) {
  static const Image blank(1, 1);
  auto it = art.find(name);
  return it != art.end() ? it->second : blank;
}

}  // namespace

// The maker's logotype, all of it hand-drawn in maker.txt: the kite on the left, its tail
// running under the wordmark KITESTONE to the word GAMES. The group is centred in the
// picture, so it stands in the middle of the screen when the logo comes to rest; width 256
// keeps the slide on 4-pixel steps.
Image make_logo(const std::map<std::string, Image> &art) {
  const int w = 256, h = 40, gap = 3;
  Image img(w, h);
  const char *word = "KITESTONE";
  int word_w = -gap;
  for (const char *c = word; *c; c++) word_w += art_or_blank(art, std::string("logo-") + *c).w + gap;
  const Image &kite = art_or_blank(art, "logo-kite");
  const int kite_gap = 7, group = kite.w + kite_gap + word_w + 2;
  const int ox = (w - group) / 2, wx = ox + kite.w + kite_gap, wy = 3;
  // sky ramp for the wordmark (dark to light), amber for GAMES
  const std::vector<uint32_t> sky = {0x24489A, 0x3A72D0, 0x64A4F0, 0xA4D4FF, 0xF4F8FF, 0xFFFFFF};
  const std::vector<uint32_t> amber = {0x7A3A0E, 0xC05810, 0xFF8A20, 0xFFC040, 0xFFE070, 0xFFF4C0};
  int x = wx;
  for (const char *c = word; *c; c++) {
    const Image &m = art_or_blank(art, std::string("logo-") + *c);
    paint_letter(img, x, wy, m, sky, {0, 5, 11});
    x += m.w + gap;
  }
  // GAMES under the wordmark's right end, tracked wider
  const char *sub[5] = {"logo-G", "logo-A", "logo-M", "logo-E2", "logo-S2"};
  const int track = 4, sy = 26;
  int sub_w = -track;
  for (const char *n : sub) sub_w += art_or_blank(art, n).w + track;
  int sx = wx + word_w - sub_w;
  for (const char *n : sub) {
    const Image &m = art_or_blank(art, n);
    paint_letter(img, sx, sy, m, amber, {0, 4, 7});
    sx += m.w + track;
  }
  // the tail: a light string (it must read on the black intro screen) tied to the kite's
  // foot, waving to the right under the wordmark, with warm bows tied across it
  blit_all(img, ox, 0, kite);
  const int tx = ox + kite.w / 2, tend = wx + word_w - sub_w - 6;
  int prev = kite.h - 1;
  for (int px = tx; px <= tend; px++) {
    int t = px - tx;
    int ty = t < 4 ? kite.h + t : 34 + int(std::lround(1.6 * std::sin((t - 4) * 6.2832 / 24.0)));
    for (int yy = std::min(prev, ty); yy <= std::max(prev, ty); yy++) img.set(px, yy, 0xC8D0E0);
    prev = ty;
  }
  for (int bx = tx + 12; bx + 3 < tend; bx += 24) {
    int t = bx - tx, ty = 34 + int(std::lround(1.6 * std::sin((t - 4) * 6.2832 / 24.0)));
    // a bow tied across the string: two wings flaring from the knot, lit above
    for (int d = 1; d <= 3; d++)
      for (int e = -(d < 3 ? d : 2); e <= (d < 3 ? d : 2); e++) {
        uint32_t c = e < 0 ? 0xFFC040 : e == 0 ? 0xFF8A20 : 0xC05810;
        img.set(bx - d, ty + e, c);
        img.set(bx + d, ty + e, c);
      }
    img.set(bx, ty, 0xFFE070);
  }
  return img;
}
