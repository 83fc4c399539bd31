// Frame pacing. The clock and the sleep go through the platform seam.
#include "core/fpshelper.h"

#include "platform/plat.h"

uint32_t fpsCurTick;
uint32_t fpsGrpTick;
int32_t cntFrames;
int32_t fpsSum;
int32_t framesSkipped;

void initFPS(void) {
  uint32_t now = plat_ticks();
  fpsCurTick = fpsGrpTick = now;
  cntFrames = fpsSum = framesSkipped = 0;
}

void controlFPS(void) {
  uint32_t prev = fpsCurTick;
  uint32_t now = plat_ticks();
  fpsCurTick = now;
  int32_t budget;
  if (cntFrames < 2) {
    budget = 34;
    if (now < prev) fpsCurTick = now = prev + 34;  // the clock wrapped
    fpsSum += (int32_t)(now - prev);
  } else {
    budget = 100;
    if (now < fpsGrpTick) fpsCurTick = now = fpsGrpTick + 100;
    fpsSum += (int32_t)(now - fpsGrpTick);
  }
  if (fpsSum > budget && framesSkipped < 2) {
    // Late: carry the overrun into the next frame, no sleep.
    fpsSum -= budget;
    framesSkipped++;
  } else {
    int32_t remaining = budget - fpsSum;
    if (remaining > 0) {
      uint32_t target = fpsCurTick + (uint32_t)remaining;
      uint32_t t = plat_ticks();
      if (fpsCurTick <= t && target - 10 > t) plat_delay(target - 10 - t);
    }
    fpsSum = 0;
    framesSkipped = 0;
  }
  uint32_t t = plat_ticks();
  if (cntFrames < 2) {
    cntFrames++;
  } else {
    cntFrames = 0;
    fpsGrpTick = t;
  }
  fpsCurTick = t;
}
