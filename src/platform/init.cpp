// Start-up of the media layer and the pictures the game keeps for the whole run.
#include "platform/init.h"

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/gfx.h"
#include "platform/plat.h"
#include "platform/winksa.h"

SDL_Surface *tiles1, *tiles2, *classic_tiles, *tiles;
SDL_Surface *tiles_back, *tiles_backcurrent, *backdrops;
SDL_Surface *font_large, *font_small, *font_medium;
SDL_Surface *anim, *raster, *scoreboard;
SDL_Surface *gameover, *letsgo, *zibomenu, *paused, *top;
int32_t gfx_scheme = 0;
char tmp_string[256];
char tmp_string_c[256];

// The theme whose background sheet tiles_back holds.
static int32_t back_theme = 0;

void draw_plate(SDL_Surface *dst, int x, int y, int h) {
  if (h < 24) h = 24;
  drawPic(dst, x, y, 104, 12, scoreboard, 0, 0, 104, 12);
  for (int r = 12; r < h - 12; r += 8) {
    int n = h - 12 - r < 8 ? h - 12 - r : 8;
    drawPic(dst, x, y + r, 104, n, scoreboard, 0, 8, 104, n);
  }
  drawPic(dst, x, y + h - 12, 104, 12, scoreboard, 0, 12, 104, 12);
}

int bmp_drawable(const unsigned char *data, int size) {
  if (!data || size < 26 || data[0] != 'B' || data[1] != 'M') return 0;
  uint32_t pixels_at = read_le32(data + 10), info_size = read_le32(data + 14);
  int64_t w, h;
  unsigned planes, bpp, compression = 0;
  if (info_size == 12) {
    // The old OS/2 header: 16-bit sizes, no compression field.
    w = read_le16(data + 18);
    h = (int16_t)read_le16(data + 20);
    planes = read_le16(data + 22);
    bpp = read_le16(data + 24);
  } else {
    if (info_size < 40 || (uint64_t)14 + info_size > (uint64_t)size) return 0;
    w = (int32_t)read_le32(data + 18);
    h = (int32_t)read_le32(data + 22);
    planes = read_le16(data + 26);
    bpp = read_le16(data + 28);
    compression = read_le32(data + 30);
  }
  if (h < 0) h = -h;
  if (w < 1 || h < 1 || w * h > BMP_MAX_PIXELS || planes != 1) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  // SDL 1.2 keeps a surface's row length in 16 bits: a longer row would overrun the pixels
  // it allocates. Pictures of 8 bits or fewer load as one byte per pixel.
  int64_t row_bytes = (w * (bpp <= 8 ? 1 : bpp / 8) + 3) / 4 * 4;
  if (row_bytes > 65535) return 0;
  // Plain pixels, or 16/32-bit pixels with their own colour masks.
  if (!(compression == 0 || (compression == 3 && (bpp == 16 || bpp == 32)))) return 0;
  // Every row, padded to four bytes, must lie inside the entry.
  uint64_t pitch = ((uint64_t)w * bpp + 31) / 32 * 4;
  return (uint64_t)pixels_at + pitch * (uint64_t)h <= (uint64_t)size;
}

SDL_Surface *ZIBO_LoadBMPMem(const unsigned char *data, int size) {
  if (!bmp_drawable(data, size)) return nullptr;
  SDL_RWops *rw = SDL_RWFromConstMem(data, size);
  if (!rw) return nullptr;
  SDL_Surface *pic = SDL_LoadBMP_RW(rw, 1);
  // Only what drawPic can copy: real pixels of 1 to 4 bytes that SDL can blit. Bytes, not
  // bits: sdl12-compat reports a 5-5-5 picture as 15 bits where classic SDL says 16.
  if (pic && (!pic->pixels || !pic->format || pic->w < 1 || pic->h < 1 || pic->format->BytesPerPixel < 1 ||
              pic->format->BytesPerPixel > 4 || (pic->format->BytesPerPixel == 1 && !pic->format->palette))) {
    SDL_FreeSurface(pic);
    pic = nullptr;
  }
  return pic;
}

SDL_Surface *load_keyed_picture(const char *name) {
  SDL_Surface *pic = ZIBO_LoadBMP(name);
  if (pic) SDL_SetColorKey(pic, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(pic->format, 255, 0, 255));
  return pic;
}

void free_picture(SDL_Surface **pic) {
  if (*pic) SDL_FreeSurface(*pic);
  *pic = nullptr;
}

int picture_width(const SDL_Surface *pic) { return pic ? pic->w : 0; }

int picture_height(const SDL_Surface *pic) { return pic ? pic->h : 0; }

SDL_Surface *ZIBO_LoadBMP(const char *name) {
  const char *slash = strchr(name, '/');
  if (!slash) slash = strchr(name, '\\');
  if (slash) name = slash + 1;
  int size = 0;
  unsigned char *data = loadKSAFile(0, name, "bmp", &size);
  if (!data) return nullptr;
  SDL_Surface *pic = ZIBO_LoadBMPMem(data, size);
  free(data);
  return pic;
}

void load_newtheme(void) {
  free_picture(&gameover);
  free_picture(&letsgo);
  free_picture(&zibomenu);
  free_picture(&paused);
  free_picture(&top);
  // Only themes 0 to 2 exist; anything else (a hand-edited file) shows theme 0.
  if (gfx_scheme < 0 || gfx_scheme > 2) gfx_scheme = 0;
  char suffix[12] = "";
  if (gfx_scheme > 0) snprintf(suffix, sizeof suffix, "%d", gfx_scheme + 1);
  snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-gameover%s", suffix);
  gameover = ZIBO_LoadBMP(tmp_string);
  snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-letsgo%s", suffix);
  letsgo = ZIBO_LoadBMP(tmp_string);
  snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-title%s", suffix);
  zibomenu = ZIBO_LoadBMP(tmp_string);
  snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-paused%s", suffix);
  paused = ZIBO_LoadBMP(tmp_string);
  snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-top%s", suffix);
  top = load_keyed_picture(tmp_string);
  // The play backgrounds follow the theme too. An archive without a theme's own sheet
  // keeps the one in use.
  if (gfx_scheme != back_theme) {
    snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-texturen%s", suffix);
    SDL_Surface *back = ZIBO_LoadBMP(tmp_string);
    if (back) {
      free_picture(&tiles_back);
      tiles_back = back;
      back_theme = gfx_scheme;
    }
  }
  // the painted backdrops of the theme's places; without them play falls back on the patterns
  free_picture(&backdrops);
  snprintf(tmp_string, sizeof tmp_string, "gfx/zibo-backdrop%s", suffix);
  backdrops = ZIBO_LoadBMP(tmp_string);
}

void init_zibo(void) {
  srand(plat_ticks());
  srand(plat_seed());
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
    printf("SDL Error: %s\n", SDL_GetError());
    SDL_Quit();
    // Without SDL there is nothing to show: end rather than draw to nothing.
    exit(1);
  }
  // A level pack started by the launcher is named in the caption.
  const char *pack = getenv("ZIBO_PACK_TITLE");
  static char caption[128];
  snprintf(caption, sizeof caption, "Zibo v" ZIBO_VERSION "%s%s", pack && *pack ? " - " : "", pack ? pack : "");
  SDL_WM_SetCaption(caption, "ziboicon");
  init_screen();
  tiles1 = load_keyed_picture("gfx/zibo-tiles-1");
  tiles2 = load_keyed_picture("gfx/zibo-tiles-2");
  classic_tiles = load_keyed_picture("gfx/zibo-tiles-0");
  tiles = tiles1;
  tiles_back = ZIBO_LoadBMP("gfx/zibo-texturen");
  back_theme = 0;
  if (screen) {
    SDL_PixelFormat *f = screen->format;
    tiles_backcurrent = SDL_CreateRGBSurface(0, 32, 32, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  }
  font_large = load_keyed_picture("gfx/fontbig");
  font_small = load_keyed_picture("gfx/fontsmall");
  font_medium = load_keyed_picture("gfx/fontmedium");
  anim = load_keyed_picture("gfx/zibo-anim");
  raster = load_keyed_picture("gfx/trans16x16");
  scoreboard = load_keyed_picture("gfx/scrbrd");
  load_newtheme();
}

void freestuff(void) {
  free_picture(&screen);
  free_picture(&fscreen);
  free_picture(&tiles1);
  free_picture(&tiles2);
  free_picture(&classic_tiles);
  tiles = nullptr;
  free_picture(&tiles_back);
  free_picture(&tiles_backcurrent);
  free_picture(&backdrops);
  free_picture(&top);
  free_picture(&font_small);
  free_picture(&font_medium);
  free_picture(&font_large);
  free_picture(&anim);
  free_picture(&zibomenu);
  free_picture(&gameover);
  free_picture(&letsgo);
  free_picture(&paused);
  free_picture(&scoreboard);
  free_picture(&raster);
  SDL_Quit();
}
