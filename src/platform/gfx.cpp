// Video output, drawPic and the three bitmap fonts.
#include "platform/gfx.h"

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/init.h"
#include "platform/plat.h"
#include "platform/scaling.h"

SDL_Surface *screen = nullptr;
SDL_Surface *fscreen = nullptr;
int32_t zoom = 0;
int32_t full_screen = 0;
int32_t double_scale = 0;
int32_t full_width = 640, full_height = 480;
int32_t cfgbpp = 16;
void *aabuf = nullptr;

const char EXCLMCHAR = '!';
const char SPACECHAR = ' ';
const char ENDCHAR = '~';

namespace {

// A display mode as the three display variables choose it.
struct Mode {
  int32_t zoom, full_screen, double_scale;
};

Mode last_working = {0, 0, 0};  // the mode that opened last, tried again when a new one is refused
bool have_working = false;

// Sets the display variables to m and the enlarged size that goes with it; a double size
// drops the blur filter's work buffer, which it then allocates anew at that size.
void choose_mode(Mode m) {
  zoom = m.zoom;
  full_screen = m.full_screen;
  double_scale = m.double_scale;
  if (double_scale) {
    free(aabuf);
    aabuf = nullptr;
    full_width = 1280;
    full_height = 960;
  } else {
    full_width = 640;
    full_height = 480;
  }
}

// Opens the mode the display variables ask for; false when it was refused.
bool open_mode(void) {
  if (zoom != 0) {
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (full_screen ? SDL_FULLSCREEN : 0);
    fscreen = SDL_SetVideoMode(full_width, full_height, 16, flags);
    if (fscreen) {
      SDL_PixelFormat *f = fscreen->format;
      screen = SDL_CreateRGBSurface(0, 320, 240, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
      if (!screen) {
        SDL_FreeSurface(fscreen);
        fscreen = nullptr;
      }
    }
  } else {
    screen = SDL_SetVideoMode(320, 240, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
  }
  return screen != nullptr;
}

// After the asked mode was refused: the same enlarged window without full screen (the
// filter stays), then the mode that worked before, then the plain 320 x 240 display.
bool open_fallback(Mode asked) {
  Mode tries[3];
  int n = 0;
  if (asked.zoom != 0 && asked.full_screen) tries[n++] = {asked.zoom, 0, asked.double_scale};
  if (have_working) tries[n++] = last_working;
  tries[n++] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    choose_mode(tries[i]);
    if (open_mode()) return true;
  }
  return false;
}

void blit_cell(SDL_Surface *dst, int x, int y, SDL_Surface *font, int sx, int sy, int size) {
  drawPic(dst, x, y, size, size, font, sx, sy, size, size);
}

}  // namespace

int init_screen(void) {
  if (fscreen) SDL_FreeSurface(fscreen);
  fscreen = nullptr;
  if (screen) SDL_FreeSurface(screen);
  screen = nullptr;
  // Only the five filters exist; any other enlargement shows the plain doubled picture.
  if (zoom < 0 || zoom > 5) zoom = 1;
  Mode asked = {zoom, full_screen, double_scale};
  choose_mode(asked);
  if (!open_mode()) {
    printf("SDL Error: %s\n", SDL_GetError());
    if (!open_fallback(asked)) {
      // Nothing to draw on: the caller ends the game through its normal shutdown.
      printf("zibo: no video mode is available\n");
      fflush(stdout);
      choose_mode(asked);
      SDL_ShowCursor(0);
      return 0;
    }
  }
  last_working = {zoom, full_screen, double_scale};
  have_working = true;
  SDL_ShowCursor(0);
  return 1;
}

int GFX_Flip(SDL_Surface *surface) {
  if (!surface) return -1;  // no display could be opened
  plat_present(surface);
  if (zoom == 0 || !fscreen) return SDL_Flip(surface);
  switch (zoom) {
    case 2: Scale2X(); break;
    case 3: Bilinear2(); break;
    case 4: Scanline2x(); break;
    case 5: antiAlias2(); break;
    default: zoom2(); break;
  }
  return SDL_Flip(fscreen);
}

void GFX_Shutdown(void) {}

int drawPic(SDL_Surface *dst, int x, int y, int w, int h, SDL_Surface *src, int sx, int sy, int sw, int sh) {
  (void)w;
  (void)h;
  if (!dst || !src) return -1;
  SDL_Rect d = {(Sint16)x, (Sint16)y, (Uint16)sw, (Uint16)sh};
  SDL_Rect s = {(Sint16)sx, (Sint16)sy, (Uint16)sw, (Uint16)sh};
  return SDL_UpperBlit(src, &s, dst, &d);
}

void put_text_large(SDL_Surface *dst, int x, int y, const char *text) {
  for (int k = 0; text[k]; k++) blit_cell(dst, x + 32 * k, y, font_large, 0, ((unsigned char)text[k] - 32) * 32, 32);
}

void put_text(SDL_Surface *dst, int x, int y, const char *text) {
  if ((unsigned)y > 224) return;
  for (int k = 0; text[k]; k++) blit_cell(dst, x + 16 * k, y, font_medium, 0, ((unsigned char)text[k] - 32) * 16, 16);
}

void put_text1(SDL_Surface *dst, int x, int y, const char *text) {
  if ((unsigned)y > 232) return;
  // Stops at "~"; a text without one ends at its NUL rather than running on.
  for (int cx = x; *text && *text != ENDCHAR; text++, cx += 8) {
    int g = small_glyph((unsigned char)*text);
    if (g < 0) continue;
    blit_cell(dst, cx, y, font_small, g * 8, 0, 8);
  }
}
