// Tile sheets: the hand-drawn tiles of tiles.txt placed on the sheet with the robot's fall
// and cheer from robot.txt and the dissolve recoloured for the set.
#include <algorithm>

#include "pictures.h"

namespace {

// The dissolve frame f of tiles.txt's crumble, recoloured with a set's single tile: its
// lightest colour, its face, its shade and its darkest, in the stand-ins' order. A set may
// draw a frame of its own (tilesN-crumble-F); a set whose tiles are outlined (a near-black
// corner) outlines the chunks too, so they look like the tile they broke from.
Image crumble(const std::map<std::string, Image> &art, const std::string &prefix, const Image &tile, int f) {
  auto own = art.find(prefix + "crumble-" + std::to_string(f));
  if (own != art.end()) return own->second;
  Image img = art.at("crumble-" + std::to_string(f));
  std::map<uint32_t, int> count;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) count[tile.get(x, y)]++;
  auto lum = [](uint32_t c) { return 2 * (c >> 16 & 255) + 7 * (c >> 8 & 255) + (c & 255); };
  uint32_t face =
      std::max_element(count.begin(), count.end(), [](auto &p, auto &q) { return p.second < q.second; })->first;
  uint32_t lit = face, dark = face, shadow = 0;
  for (auto &e : count) {
    if (e.first == KEY) continue;
    if (lum(e.first) > lum(lit)) lit = e.first;
    if (lum(e.first) < lum(dark)) dark = e.first;
  }
  // the shade: the darkest colour between the face and the darkest, else the darkest
  for (auto &e : count)
    if (e.first != KEY && lum(e.first) < lum(face) && lum(e.first) > lum(dark) && lum(e.first) > lum(shadow))
      shadow = e.first;
  if (!shadow) shadow = dark;
  const uint32_t stand_in[4] = {0xC8D0E0, 0x9AA4BA, 0x4A5266, 0x12141E}, role[4] = {lit, face, shadow, dark};
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      for (int k = 0; k < 4; k++)
        if (img.get(x, y) == stand_in[k]) img.set(x, y, role[k]);
  uint32_t corner = tile.get(0, 0);
  if (corner != KEY && lum(corner) < 80) {
    Image chunks = img;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        if (chunks.get(x, y) != KEY) continue;
        bool near = chunks.get(x + 1, y) != KEY || chunks.get(x - 1, y) != KEY || chunks.get(x, y + 1) != KEY ||
                    chunks.get(x, y - 1) != KEY;
        if (near) img.set(x, y, corner);
      }
  }
  return img;
}

}  // namespace

bool tiles_complete(const std::map<std::string, Image> &art, std::string &missing) {
  static const char *kinds[] = {"single",      "double-0",     "double-1",     "double-2",     "solid",
                                "vertical",    "horizontal",   "arrow-up",     "arrow-down",   "arrow-left",
                                "arrow-right", "teleporter-0", "teleporter-1", "teleporter-2", "teleporter-3"};
  for (int f = 0; f < 4; f++) {
    std::string name = "crumble-" + std::to_string(f);
    auto it = art.find(name);
    if (it == art.end() || it->second.w != 16 || it->second.h != 16) {
      missing = name;
      return false;
    }
  }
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
  // row 2: the robot's fall, rimmed like his sheet while he is still himself, ending in a
  // puff of dust that stays on screen
  for (int f = 0; f < 9; f++) {
    const Image &frame = art.at("zibo-fall-" + std::to_string(f));
    blit_all(img, 16 * f, 32, f < 6 ? rimmed(frame) : frame, false);
  }
  // row 3: the dissolve, then the robot's cheer (his strides are on the robot sheet)
  for (int f = 0; f < 4; f++) blit_all(img, 16 * f, 48, crumble(art, prefix, tile("single"), f), false);
  blit_all(img, 128, 48, rimmed(art.at("zibo-cheer")), false);
  return img;
}
