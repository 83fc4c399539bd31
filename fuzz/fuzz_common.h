// Shared set-up of the fuzz targets: SDL on its dummy drivers, started once per process.
#ifndef ZIBO_FUZZ_COMMON_H
#define ZIBO_FUZZ_COMMON_H

#include <stddef.h>
#include <stdint.h>

// SDL video (a 320 x 240 screen) and, when with_audio, the game's sound set-up with the
// device paused, so the target drives the music hook itself. No archives are open.
void fuzz_start_sdl(int with_audio);

#endif
