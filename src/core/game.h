// The level in play: playfield and HUD drawing, the play engine, and the short sequences
// (level start, time up, fall, level won, continue prompt, end of the game) around it.
#ifndef ZIBO_GAME_H
#define ZIBO_GAME_H

#include <stdint.h>

#include "core/rules.h"

struct SDL_Surface;

#define DISSOLVE_SLOTS 16
#define EXPLOSION_SLOTS 8

// Spare cells of the tile sheets' row 3 (y 48): the robot's stride in each facing from this
// column on (down, up, left, right), and its cheer when a level is won.
#define ROBOT_STRIDE_COL 4
#define ROBOT_CHEER_COL 8

// Sequence kinds of aktion.
#define SEQ_TIMEUP 1
#define SEQ_FALL 3
#define SEQ_START 4
#define SEQ_WON 5
#define SEQ_CONTINUE 6

// A running dissolve: frame 0 marks a free slot, 1 to 16 the frame drawn next; x, y 0-based.
struct DissolveSlot {
  int32_t frame, x, y;
};

extern int32_t offx, offy;                     // background window offset, 0 to 15
extern int32_t dir;                            // robot facing: 0 down, 1 up, 2 left, 3 right; 5 stills the background
extern int32_t animframe;                      // 0 to 15, one step per play frame
extern DissolveSlot dissolve[DISSOLVE_SLOTS];  // dissolve animations
extern int32_t px, py;                         // robot picture's screen position
extern int32_t explosions[EXPLOSION_SLOTS];    // -1 free, else column<<16 | row<<8 | frame
extern int32_t explode_index;                  // frame of the fall explosion, 0 to 8
extern int32_t time_full;                      // the level's time when the attempt began: a full time bar
extern const char *OUCHWords[4], *WELLDONEWords[4], *DONEWords[4];
extern const char *EndTexts[];  // end-of-game lines, null-terminated

// Points `tiles` at the tile set of curr_map: the classic set, or the first or the second
// half's set of the normal levels.
void choose_tileset(void);
// Picks the background pattern for curr_map (random row) and fills tiles_backcurrent.
void setup_backgroundpattern(void);
// Scrolls the background by dir, draws the strip under the top bar, the cells and the dissolves.
// Draws cell (x, y) of Map at its place on dst: its tile picture, animated for double tiles
// and teleporter ends (a solid end with the teleporter's frames).
void draw_cell(SDL_Surface *dst, int x, int y);
void draw_map(SDL_Surface *dst);
// Draws and advances the running dissolves; a slot is freed after its 16th frame.
void draw_dissolves(SDL_Surface *dst);
// Starts a dissolve on cell (x 1..20, y 1..12) in the first free slot; none when all are busy.
void add_dissolve(int x, int y);
// Covers screen from y 32 down with the raster overlay.
void draw_raster(void);
// First pixel column of the HUD's time bar.
#define HUD_BAR_X 144
// Drains the time bar of the top picture to MapData.time of time_full (full when time_full
// is 0) and frames a slot for that many lives (0 to 10) at the tray's right end.
void draw_time_bar(int lives);
// Draws the HUD: level, time, score, the time bar and up to 10 lives.
void show_text(void);

// Draws one play frame into screen: background, cells and dissolves, top bar, robot, the
// running explosions (advancing them) and the HUD. Nothing is presented.
void draw_play_frame(void);
// Plays one attempt of the loaded level until it is won, lost, left or the program quits;
// updates Player, curr_map and cont on the way out.
void engine(void);
// Runs the outcome sequence of the kind (SEQ_*) until it is confirmed or the program quits.
void aktion(int kind);

// The pause menu the engine opens; tests may point it elsewhere. Returns 1, 2 or 3.
extern int (*engine_pause)(void);

// State of the attempt in play (kept between frames of engine; read by tests).
struct EngineState : RobotState {
  uint32_t last_sec;  // clock second seen at the end of the previous frame
  int leave;          // 1: the attempt ends after this frame
};
extern EngineState engine_state;
// Tiles the robot can no longer reach in this attempt: drawn dimmed and crossed, so a lost
// level shows at once instead of after the walk to the last tile.
extern uint8_t cut_off[MAP_ROWS][MAP_COLS];

#endif
