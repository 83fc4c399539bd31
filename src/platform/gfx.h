// Video output, the drawing primitive and bitmap text.
#ifndef ZIBO_GFX_H
#define ZIBO_GFX_H

#include <stdint.h>

#include "glyphs.h"

struct SDL_Surface;

extern SDL_Surface *screen;              // 320 x 240 drawing target of every screen
extern SDL_Surface *fscreen;             // display surface of an enlarged mode, or null
extern int32_t zoom;                     // 0 none, 1 to 5 the scaling filter of the enlarged display
extern int32_t full_screen;              // ask for a full-screen mode when enlarging
extern int32_t double_scale;             // enlarged mode is 1280 x 960 instead of 640 x 480
extern int32_t full_width, full_height;  // size of the enlarged mode
extern int32_t cfgbpp;                   // colour depth written to the configuration file
extern void *aabuf;                      // work buffer of the blur filter, or null

extern const char EXCLMCHAR;  // '!'
extern const char SPACECHAR;  // ' '
extern const char ENDCHAR;    // '~', end marker of put_text1 texts

// Opens (or reopens) the video mode for zoom, full_screen and double_scale; 1 when a
// display is open. A zoom outside 0 to 5 becomes 1. A refused mode falls back, setting the
// three variables to what opened: the same window without full screen, then the mode that
// opened last, then 320 x 240. When none opens it prints why, leaves `screen` null and
// returns 0; the caller then ends the game through its shutdown, so nothing is lost.
int init_screen(void);
// Presents a finished frame (always `screen`), through the zoom filter when enlarged.
int GFX_Flip(SDL_Surface *surface);
// Does nothing: the surfaces and SDL are released by freestuff.
void GFX_Shutdown(void);
// Clipped copy of src's rectangle (sx, sy, sw, sh) to (x, y) on dst, leaving out the
// colour key; w and h are not used. SDL_UpperBlit's result; -1 for a null surface.
int drawPic(SDL_Surface *dst, int x, int y, int w, int h, SDL_Surface *src, int sx, int sy, int sw, int sh);

// Text in the 32 x 32 font, one cell per byte up to the NUL ("~" is drawn as a glyph).
void put_text_large(SDL_Surface *dst, int x, int y, const char *text);
// Text in the 16 x 16 font; nothing when y (as unsigned) is above 224.
void put_text(SDL_Surface *dst, int x, int y, const char *text);
// Text in the 8 x 8 font up to "~" (or the NUL); spaces skipped; nothing when y > 232.
void put_text1(SDL_Surface *dst, int x, int y, const char *text);

#endif
