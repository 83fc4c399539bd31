// Scaling filters. Pixel doubling for now; the other filters show it too until they exist.
#include "platform/scaling.h"

#include <string.h>

#include "platform/gfx.h"

const char *zoom_modes[6] = {"NOT AVAILABLE", "SIMPLE", "SCALE2X", "BILINEAR AA", "SCANLINE", "BLUR"};

void zoom2_320(SDL_Surface *src, SDL_Surface *dst) {
  if (!src || !dst) return;
  SDL_LockSurface(src);
  SDL_LockSurface(dst);
  int w = src->w, h = src->h;
  if (w * 2 > dst->w) w = dst->w / 2;
  if (h * 2 > dst->h) h = dst->h / 2;
  for (int y = 0; y < h; y++) {
    const Uint16 *in = (const Uint16 *)((const Uint8 *)src->pixels + y * src->pitch);
    Uint16 *out = (Uint16 *)((Uint8 *)dst->pixels + 2 * y * dst->pitch);
    for (int x = 0; x < w; x++) out[2 * x] = out[2 * x + 1] = in[x];
    memcpy((Uint8 *)out + dst->pitch, out, (size_t)w * 4);
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(src);
}

void zoom2(void) { zoom2_320(screen, fscreen); }
void Scale2X(void) { zoom2(); }
void Bilinear2(void) { zoom2(); }
void Scanline2x(void) { zoom2(); }
void antiAlias2(void) { zoom2(); }
