// zblc: compiles text level sources into level record files.
// Usage: zblc OUTDIR SOURCE...   (writes OUTDIR/<source name without .txt>.zbl)
#include <stdio.h>
#include <string.h>

#include <string>

#include "level_src.h"

static std::string base_name(const char *path) {
  std::string s(path);
  size_t slash = s.find_last_of('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  size_t dot = s.rfind(".txt");
  if (dot != std::string::npos && dot + 4 == s.size()) s = s.substr(0, dot);
  return s;
}

int main(int argc, char **argv) {
  // The usage names the command as it was started (zibo-zblc when installed).
  const char *self = argc > 0 && strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argc > 0 ? argv[0] : "zblc";
  if (argc == 2 && !strcmp(argv[1], "--help")) {
    printf("usage: %s OUTDIR SOURCE...\n", self);
    return 0;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: %s OUTDIR SOURCE...\n", self);
    return 2;
  }
  int failed = 0;
  for (int i = 2; i < argc; i++) {
    LevelSource src;
    std::string err;
    if (!load_level_source(argv[i], &src, &err)) {
      fprintf(stderr, "zblc: %s\n", err.c_str());
      failed = 1;
      continue;
    }
    unsigned char bytes[LV_FILE_SIZE];
    level_to_bytes(src, bytes);
    std::string out = std::string(argv[1]) + "/" + base_name(argv[i]) + ".zbl";
    FILE *f = fopen(out.c_str(), "wb");
    if (!f || fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes) {
      fprintf(stderr, "zblc: cannot write %s\n", out.c_str());
      failed = 1;
    }
    if (f && fclose(f) != 0) failed = 1;
  }
  return failed;
}
