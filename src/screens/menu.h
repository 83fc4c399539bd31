// Main menu, the bouncing scroll line under it, and the shared sine/cosine tables.
#ifndef ZIBO_MENU_H
#define ZIBO_MENU_H

#include <stdint.h>

// 512 entries per period, scaled by 1024 and truncated toward zero.
extern const int32_t tsin[512];
extern const int32_t tcos[512];

extern const char *scrolltext;  // the scrolling line (1169 characters, ending in "~")
extern int32_t scrolltextpos;   // pixels from the text's start; 8 per character
extern int32_t scrollIndex;     // tsin index of the bounce, a multiple of 8 in 0 to 504
extern int32_t bouncey;         // y of the scroll line in the current frame

// Runs the menu until a game is to start at curr_map (RUN ZIBO, CONTINUE) or quit_zibo is 1.
void menu(void);
// Draws the scroll line into screen for this frame and advances it by one pixel.
void put_scrolltext(void);
// CONTINUE: sets curr_map to the level among the first maxmap whose password is last_pw.
void check_lastpw(void);

#endif
