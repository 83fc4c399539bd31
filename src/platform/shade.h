// Darkening by the palette: a colour of the game's palette darkens by whole steps down its
// own ramp (each step about half the luminance), so a dimmed picture keeps to the palette's
// values instead of a checker or a blend. Used for the dimmed playfield behind messages,
// the banner, plates and the playfield's drop shadow.
#ifndef ZIBO_SHADE_H
#define ZIBO_SHADE_H

#include <stdint.h>

struct SDL_Surface;

enum { SHADE_STEPS_MAX = 3 };

// The palette's ramps, dark to light, each ended by 0; the list ends with a null ramp.
extern const uint32_t *const SHADE_RAMPS[];
// 0xRRGGBB darkened by steps (1 to SHADE_STEPS_MAX) down the ramp of the palette colour
// nearest to it; below a ramp's first step comes the darkest ink. 0 steps: the colour.
uint32_t shade_rgb(uint32_t rgb, int steps);
// Darkens the rectangle (x, y, w, h) of a 16-bit surface, clipped to it, by steps through
// tables built once at first use; nothing for null, other depths or steps outside 1 to 3.
void shade_rect(SDL_Surface *dst, int x, int y, int w, int h, int steps);

#endif
