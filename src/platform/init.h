// Pictures and themes: starts SDL and the screen, loads every picture of the game.
#ifndef ZIBO_INIT_H
#define ZIBO_INIT_H

#include <stdint.h>

struct SDL_Surface;

extern SDL_Surface *tiles1, *tiles2, *classic_tiles;  // tile sets: levels 1-24, 25-48, classic
extern SDL_Surface *tiles;                            // tile set in use
extern SDL_Surface *tiles_back;                       // background pattern sheet
extern SDL_Surface *tiles_backcurrent;                // 32 x 32 current background tile
extern SDL_Surface *backdrops;                        // the theme's painted play backdrops, or null
extern SDL_Surface *font_large, *font_small, *font_medium;
extern SDL_Surface *anim;                                         // robot frames
extern SDL_Surface *raster;                                       // 16 x 16 overlay pattern
extern SDL_Surface *scoreboard;                                   // plate behind password and highscore name
extern SDL_Surface *gameover, *letsgo, *zibomenu, *paused, *top;  // theme pictures
extern int32_t gfx_scheme;                                        // theme 0 to 2
extern char tmp_string[256];                                      // shared scratch text; never kept across calls
extern char tmp_string_c[256];                                    // second shared scratch text

// Pictures with more pixels are refused rather than allocated (a 4096 x 4096 picture is
// the largest square; a long strip such as a font with a cell for every byte fits easily).
#define BMP_MAX_PIXELS (4096 * 4096)

// Picture "dir/name" from the graphics archive (entry name.bmp), or null.
SDL_Surface *ZIBO_LoadBMP(const char *name);
// ZIBO_LoadBMP with magenta as the transparent colour key, or null.
SDL_Surface *load_keyed_picture(const char *name);
// Releases *pic (nothing for null) and sets it to null.
void free_picture(SDL_Surface **pic);
// Width and height of a picture, 0 for null.
int picture_width(const SDL_Surface *pic);
int picture_height(const SDL_Surface *pic);
// A picture from BMP bytes in memory (ZIBO_LoadBMP's decoder), or null for anything the
// game cannot draw.
SDL_Surface *ZIBO_LoadBMPMem(const unsigned char *data, int size);
// 1 when the bytes are an uncompressed BMP (1 to 32 bits, at most BMP_MAX_PIXELS pixels,
// rows under 64 KiB once loaded) whose header and pixel rows lie inside them.
int bmp_drawable(const unsigned char *data, int size);
// The scoreboard plate stretched to h rows (24 or more) at (x, y): its top and bottom halves
// with its middle rows repeated between them. Frames the password corner of the level-start
// and pause screens, which stays bare when a level has no password.
void draw_plate(SDL_Surface *dst, int x, int y, int h);
// Replaces the five theme pictures with those of gfx_scheme (outside 0 to 2 counts as 0),
// and the background sheet with the theme's own when the archive has it.
void load_newtheme(void);
// Starts SDL and the screen and loads every picture (sound and input are started by the
// caller, see start_media).
void init_zibo(void);
// Releases every picture and the screen and shuts SDL down.
void freestuff(void);

#endif
