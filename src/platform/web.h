// Browser back end: the subset of SDL 1.2 and SDL_mixer the game uses, on a canvas, the page's
// input events and a Web Audio callback. Built only by scripts/web.sh (Emscripten); the page's
// glue (web/page.js) calls the functions below, everything else is reached through SDL's API.
#ifndef ZIBO_WEB_H
#define ZIBO_WEB_H

#include <stdint.h>

extern "C" {
// A key went down (down 1) or up (0); code is the page's KeyboardEvent.code ("KeyA", "ArrowUp").
// Returns 1 when the key is one the game knows (the page then keeps it from the browser).
int web_key(const char *code, int down);
// Pointer at (x, y) in the video mode's pixels; kind 0 motion, 1 press, 2 release; button as SDL's.
void web_pointer(int kind, int x, int y, int button);
// Gamepad state read by the page each frame: buttons as a bit set (standard mapping, the
// d-pad's 12 to 15 become the hat), the first two axes from -32768 to 32767.
void web_gamepad(uint32_t buttons, int axis0, int axis1);
// The page was closed or hidden: ask the game to end as from the window's close button.
void web_quit_request(void);
// Renders frames of 22050 Hz stereo into two float channels for the page's audio node.
void web_audio_fill(float *left, float *right, int frames);
// Writes the highscores and settings now (the page is going away); the page then syncs storage.
void web_save(void);
// Milliseconds the last presented frame took from its previous present's end, for the page's figures.
double web_frame_ms(void);
}

#endif
