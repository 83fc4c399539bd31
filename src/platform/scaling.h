// Scaling filters: enlarge the 320 x 240 `screen` into the 640 x 480 area of `fscreen`.
#ifndef ZIBO_SCALING_H
#define ZIBO_SCALING_H

#include <SDL/SDL.h>

extern const char *zoom_modes[6];  // names of the zoom values 0 to 5

// SIMPLE: every pixel doubled in both directions.
void zoom2(void);
// Worker of zoom2 for any source size.
void zoom2_320(SDL_Surface *src, SDL_Surface *dst);
// SCALE2X filter.
void Scale2X(void);
// BILINEAR AA filter.
void Bilinear2(void);
// SCANLINE filter.
void Scanline2x(void);
// BLUR filter.
void antiAlias2(void);

#endif
