// The module player's mixer settings and the one place that hands them to libmodplug.
// Needs nothing but libmodplug, so tools and fuzz targets can build it on its own.
#include "system/mpsettings.h"

#include <libmodplug/modplug.h>

int32_t mpFlags = MODPLUG_ENABLE_OVERSAMPLING | MODPLUG_ENABLE_NOISE_REDUCTION;
int32_t mpResamplingMode = MODPLUG_RESAMPLE_LINEAR;
int32_t mpFrequency = 22050;
int32_t mpChannels = 2;
int32_t mpReverbDepth = 0;
int32_t mpReverbDelay = 0;
int32_t mpBassAmount = 0;
int32_t mpBassRange = 0;
int32_t mpSurroundDepth = 0;
int32_t mpSurroundDelay = 0;

void apply_mp_settings(void) {
  ModPlug_Settings s;
  ModPlug_GetSettings(&s);
  s.mFlags = mpFlags;
  s.mChannels = mpChannels;
  s.mBits = 16;
  s.mFrequency = mpFrequency;
  s.mResamplingMode = mpResamplingMode;
  s.mReverbDepth = mpReverbDepth;
  s.mReverbDelay = mpReverbDelay;
  s.mBassAmount = mpBassAmount;
  s.mBassRange = mpBassRange;
  s.mSurroundDepth = mpSurroundDepth;
  s.mSurroundDelay = mpSurroundDelay;
  ModPlug_SetSettings(&s);
}
