// Configuration reader on any bytes; afterwards every setting must be in its range.
#include <stdlib.h>

#include "platform/init.h"
#include "system/config.h"
#include "system/control.h"
#include "system/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  resetdefault_controls();
  loadConfigMem(data, (int32_t)size);
  if (music_volume < 0 || music_volume > 100 || sound_volume < 0 || sound_volume > 100) abort();
  if (gfx_scheme < 0 || gfx_scheme > 2 || mpResamplingMode < 0 || mpResamplingMode > 3) abort();
  return 0;
}
