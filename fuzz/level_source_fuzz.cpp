// Level source compiler: any text through the parser, and what it accepts into a file.
#include <string>

#include "level_src.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  LevelSource src;
  std::string err;
  if (parse_level_text(std::string((const char *)data, size), &src, &err)) {
    unsigned char out[LV_FILE_SIZE];
    level_to_bytes(src, out);
    LevelSource back;
    level_from_bytes(out, LV_FILE_SIZE, &back);
  }
  return 0;
}
