// Darkening by the palette: a colour of the game's palette darkens by whole steps down its
// own ramp (each step about half the luminance), so a dimmed picture keeps to the palette's
// values instead of a checker or a blend. Used for the dimmed playfield behind messages and
// the playfield's drop shadow; muting, which turns an area near-black grey, for the grounds
// of banners and plates.
#ifndef ZIBO_SHADE_H
#define ZIBO_SHADE_H

#include <stdint.h>

struct SDL_Surface;

enum { SHADE_STEPS_MAX = 3, SHADE_RECOLOUR_MAX = 16 };

// The palette's ramps, dark to light, each ended by 0; the list ends with a null ramp.
extern const uint32_t *const SHADE_RAMPS[];
// The rim of each theme's panels (0 to 2) and the line two ramp steps below it, as the
// pictures draw them.
extern const uint32_t *const THEME_RIM;
extern const uint32_t *const THEME_RIM_SHADE;
// 0xRRGGBB darkened by steps (1 to SHADE_STEPS_MAX) down the ramp of the palette colour
// nearest to it; below a ramp's first step comes the darkest ink. 0 steps: the colour.
uint32_t shade_rgb(uint32_t rgb, int steps);
// Darkens the rectangle (x, y, w, h) of a 16-bit surface, clipped to it, by steps through
// tables built once at first use; nothing for null, other depths or steps outside 1 to 3.
void shade_rect(SDL_Surface *dst, int x, int y, int w, int h, int steps);
// 0xRRGGBB muted: the darkest inks or greys nearest to a tenth of its luminance, at most 15 %
// of it (the darkest ink for the darkest colours); no hue survives.
uint32_t shade_muted_rgb(uint32_t rgb);
// Mutes the rectangle (x, y, w, h) of a 16-bit surface, clipped to it: the ground of
// banners and plates, where what lies beneath must never compete with the text.
void shade_mute_rect(SDL_Surface *dst, int x, int y, int w, int h);
// Swaps the colours from[i] for to[i] (n up to SHADE_RECOLOUR_MAX) inside the rectangle of
// a 16-bit surface, clipped to it: recolours lettering to a theme's ramp in place.
void shade_recolour_rect(SDL_Surface *dst, int x, int y, int w, int h, const uint32_t *from, const uint32_t *to, int n);

#endif
