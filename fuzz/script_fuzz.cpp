// Script-mode parser on any text.
#include <stdlib.h>
#include <string.h>

#include "platform/plat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  // plat_load_script takes a terminated string, so one extra byte holds the terminator; a zero
  // byte in the data ends the text early.
  char *text = (char *)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = 0;
  char err[128];
  plat_load_script(text, err, sizeof err);
  plat_reset();
  free(text);
  return 0;
}
