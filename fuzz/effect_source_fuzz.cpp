// Effect source reader of sfxgen: any text through the synthesizer.
#include <sstream>
#include <string>

#include "sfxsrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  std::istringstream in(std::string((const char *)data, size));
  sfxsrc::Effect fx;
  std::string err;
  sfxsrc::render(in, "fuzz", &fx, &err);
  return 0;
}
