// gfxgen: builds the BMP entries of the graphics archive from assets/gfx.
//   gfxgen ASSET_DIR OUT_DIR            writes NAME.bmp for every entry
//   gfxgen --review ASSET_DIR OUT_DIR   writes every picture enlarged, for review
//   gfxgen --sheet OUT.png COLUMNS ZOOM ASSET_DIR TITLE SHOT.bmp...
//                                       lays screenshots out on one contact sheet, each labelled
//                                       with its file name, the sheet with TITLE
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "art.h"

#include "gfxset.h"

// Writes a label in the hand-drawn 5 x 7 glyphs, doubled, light on the sheet's dark ground.
static void label(Image &img, int x, int y, const GlyphSet &g, const std::string &text) {
  for (size_t i = 0; i < text.size(); i++)
    for (int gy = 0; gy < 7; gy++)
      for (int gx = 0; gx < 5; gx++)
        if (g.at((unsigned char)std::toupper((unsigned char)text[i]), gx, gy))
          fill_rect(img, x + int(i) * 12 + gx * 2, y + gy * 2, 2, 2, 0xF4F6FA);
}

// Screenshots side by side, COLUMNS to a row, each enlarged ZOOM times with its name above.
static int sheet(int argc, char **argv) {
  int cols = std::atoi(argv[3]), zoom = std::atoi(argv[4]);
  if (cols < 1 || zoom < 1 || zoom > 4) {
    std::fprintf(stderr, "gfxgen: bad sheet layout\n");
    return 2;
  }
  GlyphSet glyphs;
  std::string err;
  if (!load_glyphs(std::string(argv[5]) + "/glyphs5x7.txt", glyphs, err)) {
    std::fprintf(stderr, "gfxgen: %s\n", err.c_str());
    return 1;
  }
  std::vector<Image> shots;
  std::vector<std::string> names;
  for (int i = 7; i < argc; i++) {
    Image img;
    if (!read_bmp(argv[i], img)) {
      std::fprintf(stderr, "gfxgen: cannot read %s\n", argv[i]);
      return 1;
    }
    shots.push_back(img);
    std::string n = argv[i];
    n = n.substr(n.find_last_of('/') + 1);
    names.push_back(n.substr(0, n.rfind(".bmp")));
  }
  const int head = 24, caption = 20;
  int cw = 0, ch = 0;
  for (auto &s : shots) cw = std::max(cw, s.w * zoom + 8), ch = std::max(ch, s.h * zoom + 8 + caption);
  int n = int(shots.size()), rows = (n + cols - 1) / cols;
  Image out(std::max(1, std::min(n, cols) * cw + 8), head + std::max(1, rows * ch + 8), 0x1E2230);
  label(out, 8, 6, glyphs, argv[6]);
  for (int i = 0; i < n; i++) {
    int x0 = 8 + (i % cols) * cw, y0 = head + 4 + (i / cols) * ch;
    label(out, x0, y0, glyphs, names[i].substr(0, size_t(std::max(1, (cw - 8) / 12))));
    for (int y = 0; y < shots[i].h * zoom; y++)
      for (int x = 0; x < shots[i].w * zoom; x++) out.set(x0 + x, y0 + caption + y, shots[i].get(x / zoom, y / zoom));
  }
  if (!write_png(out, argv[2])) {
    std::fprintf(stderr, "gfxgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc >= 8 && std::strcmp(argv[1], "--sheet") == 0) return sheet(argc, argv);
  bool review = argc == 4 && std::strcmp(argv[1], "--review") == 0;
  if (argc != 3 && !review) {
    std::fprintf(
        stderr,
        "usage: gfxgen [--review] ASSET_DIR OUT_DIR | --sheet OUT.png COLUMNS ZOOM ASSET_DIR TITLE SHOT.bmp...\n");
    return 2;
  }
  std::string assets = argv[review ? 2 : 1], dir = argv[review ? 3 : 2], err;
  std::vector<std::pair<std::string, Image>> set;
  if (!build_all(assets, set, err)) {
    std::fprintf(stderr, "gfxgen: %s\n", err.c_str());
    return 1;
  }
  if (review) {
    if (!write_review(set, dir, err)) {
      std::fprintf(stderr, "gfxgen: %s\n", err.c_str());
      return 1;
    }
    return 0;
  }
  for (auto &e : set)
    if (!write_bmp565(e.second, dir + "/" + e.first + ".bmp")) {
      std::fprintf(stderr, "gfxgen: cannot write %s/%s.bmp\n", dir.c_str(), e.first.c_str());
      return 1;
    }
  return 0;
}
