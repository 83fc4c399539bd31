// Logo intro: the tumo mascot loops over the screen while the maker's logo slides in.
#include "screens/kestrowen.h"

#include "core/fpshelper.h"
#include "core/main.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "screens/menu.h"
#include "system/control.h"
#include "system/sound.h"

static SDL_Surface *ks_tumo = nullptr;
static SDL_Surface *ks_logo = nullptr;
static int j = 360;  // x of the logo's left edge
static int dj = 0;   // animation clock, +2 per frame
static int gx = 0;   // mascot's top-left corner in the last frame drawn
static int gy = 0;
static SDL_Rect fill_rect;

static const int LOGO_BOTTOM = 180;

static int pic_w(SDL_Surface *s) { return s ? s->w : 0; }
static int pic_h(SDL_Surface *s) { return s ? s->h : 0; }
static int logo_rest(void) { return (320 - pic_w(ks_logo)) / 2; }

static SDL_Surface *load_keyed(const char *name) {
  SDL_Surface *s = ZIBO_LoadBMP(name);
  if (s) SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(s->format, 255, 0, 255));
  return s;
}

int tumoInit(void) {
  ks_tumo = load_keyed("gfx/ks-tumo");
  ks_logo = load_keyed("gfx/ks-logo");
  plat_fill(screen, 0);
  j = 360;
  dj = 0;
  gx = 0;
  gy = 0;
  return 0;
}

int tumoUpdate(uint32_t controls) {
  dj += 2;
  if (j > logo_rest()) return 0;  // no skipping before the logo has arrived
  if (controls & (CTRL_ACTION | CTRL_PAUSE)) return 1;
  return music[MUS_JINGLE] && !MP_PlayingMusic() ? 1 : 0;
}

void tumoFillRect(SDL_Surface *dst, int x, int y, int w, int h, Uint32 color) {
  if (!dst) return;
  fill_rect.x = (Sint16)x;
  fill_rect.y = (Sint16)y;
  fill_rect.w = (Uint16)(w > 0 ? w : 0);
  fill_rect.h = (Uint16)(h > 0 ? h : 0);
  SDL_FillRect(dst, &fill_rect, color);
}

int tumoRender(SDL_Surface *dst) {
  int tw = pic_w(ks_tumo), th = pic_h(ks_tumo), lw = pic_w(ks_logo), lh = pic_h(ks_logo);
  tumoFillRect(dst, gx, gy, tw, th, 0);
  tumoFillRect(dst, j, LOGO_BOTTOM - lh, lw, lh, 0);
  gx = 160 - tw / 2 + (tcos[dj % 512] >> 7);
  gy = 100 - th / 2 + (tsin[(3 * dj) % 512] >> 7);
  drawPic(dst, gx, gy, tw, th, ks_tumo, 0, 0, tw, th);
  if (j > logo_rest()) {
    j -= 4;
    if (j == logo_rest() && music[MUS_JINGLE]) play_music(MUS_JINGLE, 1);
  }
  drawPic(dst, j, LOGO_BOTTOM - lh, lw, lh, ks_logo, 0, 0, lw, lh);
  return 0;
}

int tumoShutdown(void) {
  if (ks_tumo) SDL_FreeSurface(ks_tumo);
  if (ks_logo) SDL_FreeSurface(ks_logo);
  ks_tumo = nullptr;
  ks_logo = nullptr;
  stop_music();
  return 0;
}

void start_screen(void) {
  tumoInit();
  initFPS();
  plat_trace("screen intro");
  for (;;) {
    uint32_t bits = check_controls(nullptr, nullptr, 0, 0, nullptr);
    bool done = false;
    if (bits & CTRL_QUIT) {
      quit_zibo = 1;
      done = true;
    }
    if (tumoUpdate(bits)) done = true;
    if (quit_zibo) break;
    tumoRender(screen);
    GFX_Flip(screen);
    controlFPS();
    if (done) break;
  }
  tumoShutdown();
}
