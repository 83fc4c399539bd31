// Highscore reader on any bytes; every name must stay a terminated string.
#include <stdlib.h>
#include <string.h>

#include "screens/highscores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  read_highscores_mem(data, (int32_t)size);
  for (int k = 0; k < 6; k++)
    if (strnlen(high_names[k], sizeof high_names[k]) >= sizeof high_names[k]) abort();
  return 0;
}
