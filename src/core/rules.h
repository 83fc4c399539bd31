// The play rules on their own: what a level file's records make of the grid, which moves
// the tiles allow, the standing and moving steps, arrows, teleports, clearing, scoring and
// the end checks, one frame at a time. No SDL and no drawing: the play engine and the level
// tools (compiler, solver, figures) run this same code.
#ifndef ZIBO_RULES_H
#define ZIBO_RULES_H

#include <stdint.h>

#include "core/map_data.h"

// Facing of the robot and direction of a move; also the robot picture's column.
enum { FACE_DOWN = 0, FACE_UP = 1, FACE_LEFT = 2, FACE_RIGHT = 3 };
#define FACE_BIT(f) (1 << (f))
// One cell's step in each facing.
extern const int FACE_DX[4], FACE_DY[4];

#define MOVE_FRAMES 5       // frames of motion per cell, 16 pixels in all
#define STAND_ALARM 25      // standing frames after which the alarm sounds
#define STAND_LIMIT 50      // standing frames after which the tile under the robot changes
#define SCORE_LIMIT 100000  // points are added only below this score

// A grid in play, seen through pointers so that the game's cell records and the tools'
// compact boards share the rules: cell (x, y) keeps its type at type[(y * MAP_COLS + x) *
// stride] and its state at the same place from state.
struct RulesGrid {
  int32_t *type, *state;
  int stride;
  int32_t *tiles_left;                         // counted tiles not yet cleared
  int32_t *time;                               // seconds left, or null when no clock runs
  int32_t *score;                              // the player's score, or null when no points are kept
  int32_t tele1_x, tele1_y, tele2_x, tele2_y;  // teleporter ends, (0, 0) when missing
};

// The robot between frames.
struct RobotState {
  int cx, cy;  // robot's cell (already the target cell during a move)
  int move;    // facing of the move under way, -1 while standing
  int step;    // frames done of the move, 0 to 5
  int stand;   // standing counter on a single or double tile
};

// What a frame did, in order: effects to play, animations to start, pictures to change.
enum RuleEventKind {
  EV_SOUND,      // effect a (SFX_*)
  EV_FACE,       // the robot now faces a (FACE_*): a step or an arrow push starts
  EV_DISSOLVE,   // single tile (a, b) vanished: start its dissolve
  EV_CRACK,      // double tile (a, b) became a single one: show the single tile
  EV_EXPLOSION,  // start an explosion on cell (a, b)
  EV_PUSH        // an arrow pushes the robot on
};
struct RuleEvent {
  int kind, a, b;
};
// A frame raises a dozen events at most; room for many more.
#define RULE_EVENTS_MAX 64
struct RuleEvents {
  RuleEvent ev[RULE_EVENTS_MAX];
  int count;
};

// Frame flags.
#define RULES_NEW_SECOND 1  // the clock has passed into a new second: one second off
#define RULES_WARP 2        // the level-warp chord is held: nothing left to clear

// End of a frame.
enum RulesOutcome { RULES_PLAYING, RULES_FELL, RULES_WON, RULES_TIMEUP };

// Cell of a level file record into c (pic_x, pic_y, start, teleport; type and state untouched).
void rules_record_to_cell(int32_t start, int32_t pic_x, int32_t pic_y, int32_t tele, MapCell *c);
// Tile type of a picture: TILE_EMPTY for anything that is no tile.
int32_t rules_tile_type(int32_t pic_x, int32_t pic_y);
// Seconds a level gets for its number of counted tiles: 20 to 99.
int rules_time_limit(int counted);
// Derives type and state of rows 1..12 and md (start, teleporter ends, tiles_left, time with
// bonus_time) from the converted records of grid, as a level starts.
void rules_setup_level(MapCell grid[MAP_ROWS][MAP_COLS], MapDataRecord *md, int32_t bonus_time);

// Adds points to *score while it is below SCORE_LIMIT (the addition that crosses it is whole).
void rules_add_score(int32_t *score, int points);
// 1 when a robot standing on from_type may move in direction face onto a cell of to_type.
int move_allowed(int32_t from_type, int32_t to_type, int face);
// 1 when the standing robot may start a move towards face: it stands on a tile (a robot on
// an empty cell falls instead), the target lies in the grid and the tile rules allow it.
int rules_can_start(const RulesGrid *g, const RobotState *r, int face);
// Facing an arrow tile pushes towards, -1 for any other type.
int rules_arrow_face(int32_t type);
// A teleporter end sends (x, y) to the other end; any other cell stays. 1 when it did.
int rules_teleport(const RulesGrid *g, int *x, int *y);
// Type of cell (x, y); cells outside the grid count as empty.
int32_t rules_type(const RulesGrid *g, int x, int y);
// Marks in cut_off[y][x] the single and double tiles the robot standing on (x, y) can no
// longer reach by any moves, pushes and teleports, even if no tile dissolved on the way; the
// level is then lost, plainly. Returns how many there are.
int rules_stranded(const RulesGrid *g, int x, int y, uint8_t cut_off[MAP_ROWS][MAP_COLS]);
// One play frame: the clock's second and the warp chord (flags), the standing step with the
// directions asked for (FACE_BIT set), or the moving step, the clearing of left tiles and
// the end checks. Events are appended to ev after clearing it.
RulesOutcome rules_frame(RulesGrid *g, RobotState *r, int asked, int flags, RuleEvents *ev);

#endif
