// Logo intro: the mascot hovering on its loop while the maker's logo slides in.
#ifndef ZIBO_KESTROWEN_H
#define ZIBO_KESTROWEN_H

#include <stdint.h>

struct SDL_Surface;

// Loads and keys both pictures, clears screen to black, resets the animation. Returns 0.
int tumoInit(void);
// Advances the clock; 1 when the logo has arrived and ACTION/PAUSE was pressed or the jingle ended.
int tumoUpdate(uint32_t controls);
// Erases, moves and draws mascot and logo on dst; starts the jingle on arrival. Returns 0.
int tumoRender(SDL_Surface *dst);
// Fills the rectangle (x, y, w, h) of dst with the pixel value color.
void tumoFillRect(SDL_Surface *dst, int x, int y, int w, int h, uint32_t color);
// Frees both pictures and stops the music. Returns 0.
int tumoShutdown(void);
// Runs the intro as a frame loop until it is done or quit_zibo is 1.
void start_screen(void);

#endif
