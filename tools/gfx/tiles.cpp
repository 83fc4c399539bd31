// Tile sheets: the hand-drawn tiles of tiles.txt placed on the sheet, with the explosion and
// dissolve frames drawn here.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace {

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
void dissolve(Image &img, int ox, int oy, const Image &tile, int f) {
  Rng rng(uint32_t(200 + f));
  uint32_t crack = shade(tile.get(8, 8), -160);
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
                f == 3 ? shade(tile.get(8, 8), -60) : tile.get(sx, sy));
      }
  }
}

}  // namespace

bool tiles_complete(const std::map<std::string, Image> &art, std::string &missing) {
  static const char *kinds[] = {"single",      "double-0",     "double-1",     "double-2",     "solid",
                                "vertical",    "horizontal",   "arrow-up",     "arrow-down",   "arrow-left",
                                "arrow-right", "teleporter-0", "teleporter-1", "teleporter-2", "teleporter-3"};
  for (int set = 0; set < 3; set++)
    for (const char *k : kinds) {
      std::string name = "tiles" + std::to_string(set) + "-" + k;
      auto it = art.find(name);
      if (it == art.end() || it->second.w != 16 || it->second.h != 16) {
        missing = name;
        return false;
      }
    }
  return true;
}

Image make_tiles(int set, const std::map<std::string, Image> &art) {
  std::string prefix = "tiles" + std::to_string(set) + "-";
  auto tile = [&](const char *kind) -> const Image & { return art.at(prefix + kind); };
  Image img(144, 64);
  // row 0: single, double, solid, vertical, horizontal, then the double tile's pulse 0 1 2 1
  const char *row0[9] = {"single",   "double-0", "solid",    "vertical", "horizontal",
                         "double-0", "double-1", "double-2", "double-1"};
  for (int i = 0; i < 9; i++) blit_all(img, 16 * i, 0, tile(row0[i]), false);
  // row 1: the four arrows, the teleporter's still picture and its four frames
  const char *row1[9] = {"arrow-up",     "arrow-down",   "arrow-left",   "arrow-right", "teleporter-0",
                         "teleporter-0", "teleporter-1", "teleporter-2", "teleporter-3"};
  for (int i = 0; i < 9; i++) blit_all(img, 16 * i, 16, tile(row1[i]), false);
  // row 2: the explosion; its last frame, which stays on screen after a fall, is the robot
  // knocked over in a puff of smoke
  for (int f = 0; f < 8; f++) explosion(img, 16 * f, 32, f);
  blit_all(img, 128, 32, art.at("zibo-fallen"), false);
  // row 3: the dissolve, then the robot's strides in the order of its facings and its cheer
  for (int f = 0; f < 4; f++) dissolve(img, 16 * f, 48, tile("single"), f);
  blit_all(img, 64, 48, art.at("zibo-walk-down"), false);
  blit_all(img, 80, 48, art.at("zibo-walk-up"), false);
  blit_all(img, 96, 48, art.at("zibo-walk-left"), false);
  blit_all(img, 112, 48, mirrored(art.at("zibo-walk-left")), false);
  blit_all(img, 128, 48, art.at("zibo-cheer"), false);
  return img;
}
