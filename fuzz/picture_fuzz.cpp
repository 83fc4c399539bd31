// A picture entry through the game's loader into SDL's BMP decoder, then keyed and drawn
// as the game draws its pictures.
#include <SDL/SDL.h>

#include "fuzz_common.h"
#include "platform/gfx.h"
#include "platform/init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_start_sdl(0);
  if (size > 1 << 20) return 0;
  SDL_Surface *pic = ZIBO_LoadBMPMem(data, (int)size);
  if (!pic) return 0;
  SDL_SetColorKey(pic, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(pic->format, 255, 0, 255));
  drawPic(screen, -3, 5, pic->w, pic->h, pic, 0, 0, pic->w, pic->h);
  drawPic(screen, 0, 0, 16, 16, pic, pic->w / 2, pic->h / 2, 16, 16);
  SDL_FreeSurface(pic);
  return 0;
}
