// Level model: the grid, the per-level record, the tile types, the level passwords,
// and loading a level file from the maps archive into the grid.
#ifndef ZIBO_MAP_DATA_H
#define ZIBO_MAP_DATA_H

#include <stdint.h>

// Grid size with its always-empty border; the playfield is rows 1..12, columns 1..20.
#define MAP_ROWS 14
#define MAP_COLS 22
#define MAP_H 12
#define MAP_W 20

// A level file: 240 records of four little-endian int32 (start flag, picture column,
// picture row, teleporter flag), rows top to bottom, columns left to right.
#define LEVEL_RECORD_SIZE 16
#define LEVEL_FILE_SIZE (MAP_H * MAP_W * LEVEL_RECORD_SIZE)

enum {
  TILE_EMPTY = 0,
  TILE_SINGLE = 1,
  TILE_DOUBLE = 2,
  TILE_SOLID = 3,
  TILE_VERTICAL = 4,
  TILE_HORIZONTAL = 5,
  TILE_UP = 6,
  TILE_DOWN = 7,
  TILE_LEFT = 8,
  TILE_RIGHT = 9,
  TILE_TELEPORT = 10
};

struct MapCell {
  int32_t pic_x;     // 1-based column in the tile sheet
  int32_t pic_y;     // 1-based row in the tile sheet
  int32_t start;     // 1 on the start cell
  int32_t teleport;  // 1 when the file marks the cell as a teleporter end
  int32_t type;      // TILE_*
  int32_t state;     // 0 untouched, 1 stepped on, 2 left (to be cleared)
};

struct MapDataRecord {
  int32_t start_x, start_y;
  int32_t tele1_x, tele1_y;
  int32_t tele2_x, tele2_y;
  int32_t time;        // seconds left
  int32_t tiles_left;  // counted tiles (single, double) not yet cleared
};

extern MapCell Map[MAP_ROWS][MAP_COLS];  // Map[y][x]
extern MapDataRecord MapData;

#define PW_COUNT 64
// Level passwords: entry n-1 belongs to level n; 4 upper-case letters and a NUL each.
extern const char pw[PW_COUNT][5];

// Entry name of a level file (without extension) into out: "lev%03d" in classic mode
// for levels up to 32, "zibo-%03d" otherwise.
void level_entry_name(char *out, int outlen, int level, int classic);

// Converts a level file's records into pic_x, pic_y, start and teleport of rows 1..12,
// columns 1..20. Returns 0 (grid untouched) when size < LEVEL_FILE_SIZE; bytes after
// the 3840th are ignored.
int convert_level(const unsigned char *buf, int size);

// Reads level file `level` (classic set when classic != 0) from archive 2 into the grid,
// which the caller has cleared. 1 on success, 0 when missing or too short.
int LoadLevel(int level, int classic);

// Tile set of each normal level (1 and 2: the two sets, 3: the classic tiles, 0: by the
// level's place in the set), from the level archive's "tilesets.txt".
extern int32_t level_sets[PW_COUNT + 1];
// Sets maxmap to the number of normal levels in the level archive (1 to 48; unchanged when
// it holds none) and reads level_sets.
void read_level_set(void);

// Derives type, state and MapData (start, teleporter ends, tiles_left, time limit with
// Player.bonus_time) from the loaded pictures and flags.
void setup_map_data(void);

// Clears the grid, loads the level and prepares MapData. Non-zero when ready; 0 when the
// file cannot be loaded (grid cleared, MapData unchanged).
int init_maps(int level, int classic);

#endif
