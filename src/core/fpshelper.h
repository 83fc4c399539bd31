// Frame pacing: three frames every 100 milliseconds.
#ifndef ZIBO_FPSHELPER_H
#define ZIBO_FPSHELPER_H

#include <stdint.h>

extern uint32_t fpsCurTick;    // clock at the end of the last controlFPS (or initFPS)
extern uint32_t fpsGrpTick;    // clock at the start of the current group of three frames
extern int32_t cntFrames;      // frame's place in its group, 0 to 2
extern int32_t fpsSum;         // time charged to the current frame, carried overrun included
extern int32_t framesSkipped;  // late frames in a row whose overrun was carried, 0 to 2

// Starts the pacing afresh at the current time; every screen calls it before its first frame.
void initFPS(void);
// Waits out the rest of the frame's budget (34, 34, then 100 ms per group), or returns at once when late.
void controlFPS(void);

#endif
