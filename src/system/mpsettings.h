// The module player's mixer settings: kept by the configuration file, handed to
// libmodplug by the game and, through the same function, by the module fuzz targets.
#ifndef ZIBO_MPSETTINGS_H
#define ZIBO_MPSETTINGS_H

#include <stdint.h>

// Module-player settings, read and written by the configuration file.
extern int32_t mpFlags, mpResamplingMode, mpFrequency, mpChannels;
extern int32_t mpReverbDepth, mpReverbDelay, mpBassAmount, mpBassRange;
extern int32_t mpSurroundDepth, mpSurroundDelay;

// Hands the mp* settings to libmodplug (16-bit, libmodplug never loops by itself).
void apply_mp_settings(void);

#endif
