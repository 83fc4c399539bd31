// sfxgen: synthesizes one sound effect from a text source into a 22050 Hz 16-bit WAV.
//
//   sfxgen SOURCE.sfx OUT.wav      -v also prints the effect's loudness figures
//
// See assets/sfx/README.md for the source format.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "loudness.h"
#include "sfxsrc.h"
#include "synth.h"

int main(int argc, char **argv) {
  bool verbose = argc == 4 && !strcmp(argv[1], "-v");
  if (argc != 3 && !verbose) {
    fprintf(stderr, "usage: sfxgen [-v] SOURCE.sfx OUT.wav\n");
    return 2;
  }
  const char *src = argv[argc - 2], *dst = argv[argc - 1];
  std::ifstream in(src);
  if (!in) {
    fprintf(stderr, "%s:0: cannot read\n", src);
    return 1;
  }
  sfxsrc::Effect fx;
  std::string err;
  if (!sfxsrc::render(in, src, &fx, &err)) {
    fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  if (!synth::write_wav16(dst, fx.samples, sfxsrc::RATE)) {
    fprintf(stderr, "%s:0: cannot write\n", dst);
    return 1;
  }
  if (verbose) {
    loud::Audio a;
    a.s = fx.samples;
    printf("%s: %s  ", dst, fx.category.empty() ? "-" : fx.category.c_str());
    loud::print_line(a);
    printf("\n");
  }
  return 0;
}
