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
// Starts at 360, past the right edge of the 320-pixel screen; tumoRender moves it 4 pixels left
// per frame until it reaches logo_rest().
static int j = 360;  // x of the logo's left edge
static int dj = 0;   // animation clock, +2 per frame
static int gx = 0;   // mascot's top-left corner in the last frame drawn
static int gy = 0;

static const int LOGO_BOTTOM = 180;

// The x that centres the logo on the 320-pixel screen; for example, a 200-wide logo rests at 60.
static int logo_rest(void) { return (320 - picture_width(ks_logo)) / 2; }

int tumoInit(void) {
  ks_tumo = load_keyed_picture("gfx/ks-tumo");
  ks_logo = load_keyed_picture("gfx/ks-logo");
  plat_fill(screen, 0);
  j = 360;
  dj = 0;
  gx = 0;
  gy = 0;
  return 0;
}

int tumoUpdate(uint32_t controls) {
  dj += 2;
  // While the logo is still sliding, the intro cannot end, even if a control is pressed.
  if (j > logo_rest()) return 0;  // no skipping before the logo has arrived
  if (controls & (CTRL_ACTION | CTRL_PAUSE)) return 1;
  // With no jingle loaded, only ACTION or PAUSE ends the intro.
  return music[MUS_JINGLE] && !MP_PlayingMusic() ? 1 : 0;
}

void tumoFillRect(SDL_Surface *dst, int x, int y, int w, int h, uint32_t color) {
  plat_fill_rect(dst, x, y, w, h, color);
}

int tumoRender(SDL_Surface *dst) {
  int tw = picture_width(ks_tumo), th = picture_height(ks_tumo);
  int lw = picture_width(ks_logo), lh = picture_height(ks_logo);
  // The screen is cleared only once, in tumoInit, so both pictures are blanked at their previous
  // places before they move.
  tumoFillRect(dst, gx, gy, tw, th, 0);
  tumoFillRect(dst, j, LOGO_BOTTOM - lh, lw, lh, 0);
  // tcos and tsin span -1024 to 1024, and >>7 gives -8 to 8 pixels around the centre; y runs three
  // times as fast as x, so the path repeats every 256 frames.
  gx = 160 - tw / 2 + (tcos[dj % 512] >> 7);
  gy = 100 - th / 2 + (tsin[(3 * dj) % 512] >> 7);
  drawPic(dst, gx, gy, tw, th, ks_tumo, 0, 0, tw, th);
  if (j > logo_rest()) {
    j -= 4;
    // The jingle starts on the single frame where j lands on the rest position.
    if (j == logo_rest() && music[MUS_JINGLE]) play_music(MUS_JINGLE, 1);
  }
  drawPic(dst, j, LOGO_BOTTOM - lh, lw, lh, ks_logo, 0, 0, lw, lh);
  return 0;
}

int tumoShutdown(void) {
  free_picture(&ks_tumo);
  free_picture(&ks_logo);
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
    // A quit skips the last frame; an ordinary end via tumoUpdate still draws and flips once more.
    if (quit_zibo) break;
    tumoRender(screen);
    GFX_Flip(screen);
    controlFPS();
    if (done) break;
  }
  tumoShutdown();
}
