// Picture tool sources: the glyph set, the robot art, the hero art, the palette, the place motifs, the tiles and the
// maker's art, separated by lines of "%%", read and built into every picture as gfxgen does.
#include <string>
#include <utility>
#include <vector>

#include "gfxset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  std::string all((const char *)data, size);
  GfxSources src;
  const char *names[7] = {"glyphs5x7.txt", "robot.txt", "hero.txt", "palette.txt",
                          "places.txt",    "tiles.txt", "maker.txt"};
  size_t at = 0;
  for (int i = 0; i < 7; i++) {
    size_t end = i < 6 ? all.find("\n%%\n", at) : std::string::npos;
    src.name[i] = names[i];
    src.text[i] = all.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? all.size() : end + 4;
  }
  std::vector<std::pair<std::string, Image>> set;
  std::string err;
  build_from_sources(src, set, err);
  return 0;
}
