// Review sheet of the pictures: every archive entry enlarged, fonts laid out as a grid and
// transparent pixels shown as a dark checkerboard. Real screens come from the built game
// (review-screens.sh).
#include <cstdio>
#include <map>

#include "fonts.h"
#include "gfxset.h"
#include "themes.h"

namespace {

Image font_grid(const Image &font, int cell) {
  Image out(16 * cell, 6 * cell, 0x303030);
  for (int i = 0; i < 95; i++) {
    fill_rect(out, (i % 16) * cell, (i / 16) * cell, cell - 1, cell - 1, 0x505868);
    blit(out, (i % 16) * cell, (i / 16) * cell, font, 0, i * cell, cell, cell);
  }
  return out;
}

Image upscale(const Image &img, int s) {
  Image out(img.w * s, img.h * s);
  blit_scaled(out, 0, 0, img, 0, 0, img.w, img.h, s);
  return out;
}

// Shows keyed pixels as a dark checkerboard instead of magenta, for judging the art.
Image show_key(const Image &img) {
  Image out = img;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (img.get(x, y) == KEY) out.set(x, y, ((x / 4 + y / 4) & 1) ? 0x303038 : 0x202028);
  return out;
}

bool save(const std::string &dir, const std::string &name, const Image &img, int zoom, std::string &err) {
  Image big = upscale(show_key(img), zoom);
  if (!write_bmp565(img, dir + "/" + name + ".bmp") || !write_png(big, dir + "/" + name + ".png")) {
    err = "cannot write " + dir + "/" + name;
    return false;
  }
  return true;
}

}  // namespace

bool write_review(const std::vector<std::pair<std::string, Image>> &set, const std::string &dir, std::string &err) {
  for (auto &e : set) {
    const Image &img = e.second;
    Image shown = e.first == "fontmedium" ? font_grid(img, 16) : e.first == "fontbig" ? font_grid(img, 32) : img;
    int zoom = shown.w <= 160 ? 4 : 2;
    if (!save(dir, "pic-" + e.first, shown, zoom, err)) return false;
  }
  return true;
}
