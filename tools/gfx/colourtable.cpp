// colourtable: writes the game's colour table, a C++ header, from assets/gfx/palette.txt and
// the themes' panel rims, so the game darkens by the same ramps the pictures are drawn in and
// frames its banners and plates in the same rims as the pictures' panels.
//   colourtable ASSET_DIR OUT.h
#include <cstdio>
#include <string>

#include "art.h"
#include "themes.h"

namespace {

std::string hex(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%06X", unsigned(c & 0xFFFFFF));
  return b;
}

// The rim's ramp and step in the palette; false when the rim is not a palette colour.
bool find(const Palette &pal, uint32_t c, const std::vector<uint32_t> **ramp, int *step) {
  for (auto &r : pal.ramps)
    for (size_t k = 0; k < r.second.size(); k++)
      if (r.second[k] == c) {
        *ramp = &r.second;
        *step = int(k);
        return true;
      }
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: colourtable ASSET_DIR OUT.h\n");
    return 2;
  }
  std::string path = std::string(argv[1]) + "/palette.txt", text, err;
  Palette pal;
  if (!read_text(path, text, err) || !parse_palette(text, path, pal, err)) {
    std::fprintf(stderr, "colourtable: %s\n", err.c_str());
    return 1;
  }
  std::string out =
      "// Written at build time by colourtable from assets/gfx/palette.txt and the themes'\n"
      "// panel rims: edit those, not this file.\n"
      "#ifndef ZIBO_PALETTE_TABLE_H\n#define ZIBO_PALETTE_TABLE_H\n\n#include <stdint.h>\n\n"
      "// The palette's ramps, dark to light, each ended by 0.\n";
  std::string list;
  for (auto &r : pal.ramps) {
    out += "static const uint32_t PALETTE_RAMP_" + r.first + "[] = {";
    for (uint32_t c : r.second) out += hex(c) + ", ";
    out += "0};\n";
    list += "PALETTE_RAMP_" + r.first + ", ";
  }
  out += "#define PALETTE_RAMP_LIST " + list + "nullptr\n\n";
  // Each theme's rim and the step two below it on its ramp, the rim's shaded line.
  std::string rims, shades;
  for (int t = 0; t < 3; t++) {
    uint32_t rim = theme_rim(t);
    const std::vector<uint32_t> *ramp = nullptr;
    int step = 0;
    if (!find(pal, rim, &ramp, &step)) {
      std::fprintf(stderr, "colourtable: theme %d's rim %06X is not a palette colour\n", t, unsigned(rim));
      return 1;
    }
    rims += hex(rim) + (t < 2 ? ", " : "");
    shades += hex((*ramp)[step >= 2 ? step - 2 : 0]) + (t < 2 ? ", " : "");
  }
  out += "// The rim of each theme's panels, and the line shaded two steps below it.\n";
  out += "static const uint32_t PALETTE_THEME_RIM[3] = {" + rims + "};\n";
  out += "static const uint32_t PALETTE_THEME_RIM_SHADE[3] = {" + shades + "};\n\n#endif\n";
  FILE *f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "colourtable: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
