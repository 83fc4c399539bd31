// An effect entry through the game's loader into SDL_mixer's WAV decoder.
#include <SDL/SDL_mixer.h>

#include "fuzz_common.h"
#include "system/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_start_sdl(1);
  if (size > 1 << 20) return 0;
  Mix_Chunk *chunk = ZIBO_LoadWAVMem(data, (int)size);
  if (chunk) Mix_FreeChunk(chunk);
  return 0;
}
