// gfxgen: builds the BMP entries of the graphics archive from assets/gfx.
//   gfxgen ASSET_DIR OUT_DIR            writes NAME.bmp for every entry
//   gfxgen --review ASSET_DIR OUT_DIR   writes every picture enlarged, for review
//   gfxgen --sheet OUT.png COLUMNS ZOOM SHOT.bmp...   lays screenshots out on one sheet
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfxset.h"

// Screenshots side by side, COLUMNS to a row, each enlarged ZOOM times, 4-pixel gaps.
static int sheet(int argc, char **argv) {
  int cols = std::atoi(argv[3]), zoom = std::atoi(argv[4]);
  if (cols < 1 || zoom < 1 || zoom > 4) {
    std::fprintf(stderr, "gfxgen: bad sheet layout\n");
    return 2;
  }
  std::vector<Image> shots;
  for (int i = 5; i < argc; i++) {
    Image img;
    if (!read_bmp(argv[i], img)) {
      std::fprintf(stderr, "gfxgen: cannot read %s\n", argv[i]);
      return 1;
    }
    shots.push_back(img);
  }
  int cw = 0, ch = 0;
  for (auto &s : shots) cw = std::max(cw, s.w * zoom + 4), ch = std::max(ch, s.h * zoom + 4);
  int n = int(shots.size()), rows = (n + cols - 1) / cols;
  Image out(std::max(1, std::min(n, cols) * cw + 4), std::max(1, rows * ch + 4), 0x202024);
  for (int i = 0; i < n; i++)
    for (int y = 0; y < shots[i].h * zoom; y++)
      for (int x = 0; x < shots[i].w * zoom; x++)
        out.set(4 + (i % cols) * cw + x, 4 + (i / cols) * ch + y, shots[i].get(x / zoom, y / zoom));
  if (!write_png(out, argv[2])) {
    std::fprintf(stderr, "gfxgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc >= 6 && std::strcmp(argv[1], "--sheet") == 0) return sheet(argc, argv);
  bool review = argc == 4 && std::strcmp(argv[1], "--review") == 0;
  if (argc != 3 && !review) {
    std::fprintf(stderr, "usage: gfxgen [--review] ASSET_DIR OUT_DIR | --sheet OUT.png COLUMNS ZOOM SHOT.bmp...\n");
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
