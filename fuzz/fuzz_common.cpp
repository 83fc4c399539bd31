/*
 * Starts SDL on its dummy drivers once per process, then the game's screen and default controls,
 * plus its sound with the device paused when with_audio is set.
 */
#include "fuzz_common.h"

#include <SDL/SDL.h>
#include <stdlib.h>

#include "platform/gfx.h"
#include "platform/winksa.h"
#include "system/control.h"
#include "system/sound.h"

void fuzz_start_sdl(int with_audio) {
  static int started = 0;
  // Only the first call does any work, so the with_audio of any later call is ignored.
  if (started) return;
  started = 1;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  closeArchives();
  if (SDL_Init(SDL_INIT_VIDEO | (with_audio ? SDL_INIT_AUDIO : 0)) < 0) abort();
  init_screen();
  resetdefault_controls();
  if (with_audio) {
    init_sound();
    if (!sound_available()) abort();
    SDL_PauseAudio(1);
  }
}
