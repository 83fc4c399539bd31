// gfxgen: builds the BMP entries of the graphics archive from assets/gfx.
//   gfxgen ASSET_DIR OUT_DIR            writes NAME.bmp for every entry
//   gfxgen --review ASSET_DIR OUT_DIR   writes the review sheet (pictures and sample screens)
#include <cstdio>
#include <cstring>

#include "gfxset.h"

int main(int argc, char **argv) {
  bool review = argc == 4 && std::strcmp(argv[1], "--review") == 0;
  if (argc != 3 && !review) {
    std::fprintf(stderr, "usage: gfxgen [--review] ASSET_DIR OUT_DIR\n");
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
