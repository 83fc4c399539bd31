// A module through the game's music loader and hook: cached as the archive loader would,
// started with one play and rendered for up to three seconds.
#include <stdlib.h>
#include <string.h>

#include "fuzz_common.h"
#include "system/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_start_sdl(1);
  if (size > 1 << 20) return 0;
  stop_music();
  free(music[MUS_MENU]);
  music[MUS_MENU] = (unsigned char *)malloc(size ? size : 1);
  memcpy(music[MUS_MENU], data, size);
  musiclength[MUS_MENU] = (int32_t)size;
  play_music(MUS_MENU, 2);
  static Uint8 buf[4096];
  for (int i = 0; i < 3 * 22050 * 4 / (int)sizeof buf && music_file; i++) MP_HookMusic(music_file, buf, sizeof buf);
  stop_music();
  free(music[MUS_MENU]);
  music[MUS_MENU] = nullptr;
  musiclength[MUS_MENU] = 0;
  return 0;
}
