// Song source compiler of modgen: any text through the compiler, and what it accepts
// written out as a module.
#include <sstream>
#include <string>

#include "songgen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 8192) return 0;
  std::istringstream in(std::string((const char *)data, size));
  songgen::Compiled song;
  std::string err;
  if (songgen::compile(in, "fuzz", &song, &err)) song.write(1.0);
  return 0;
}
