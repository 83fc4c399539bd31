/* Preloaded into the game by the display tests: a display that offers only some video
 * modes. ZIBO_DISPLAY_MODES lists them, separated by spaces: "WxH" is a window of that
 * size, "WxHf" the same size in full screen; any other request is refused as a real
 * display refuses it. Unset, every request goes through. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int offered(int width, int height, Uint32 flags) {
  const char *modes = getenv("ZIBO_DISPLAY_MODES");
  if (!modes) return 1;
  int full = (flags & SDL_FULLSCREEN) != 0;
  for (const char *p = modes; *p;) {
    int w = 0, h = 0, used = 0;
    char kind = 0;
    if (sscanf(p, "%dx%d%n", &w, &h, &used) != 2) break;
    p += used;
    if (*p == 'f') kind = *p++;
    if (w == width && h == height && full == (kind == 'f')) return 1;
    while (*p == ' ') p++;
  }
  return 0;
}

SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
  typedef SDL_Surface *(*SetMode)(int, int, int, Uint32);
  SetMode real = (SetMode)dlsym(RTLD_NEXT, "SDL_SetVideoMode");
  if (!offered(width, height, flags)) {
    SDL_SetError("%dx%d%s is not offered by this display", width, height,
                 (flags & SDL_FULLSCREEN) ? " full screen" : "");
    return NULL;
  }
  return real(width, height, bpp, flags);
}
