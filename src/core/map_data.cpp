// Level model: loading level files into the grid and preparing it for play.
#include "map_data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../platform/winksa.h"
#include "main.h"
#include "rules.h"

MapCell Map[MAP_ROWS][MAP_COLS];
MapDataRecord MapData;

const char pw[PW_COUNT][5] = {
    "BOLT", "MIRA", "FENK", "DUSA", "JORP", "TALV", "GRIB", "WEXO", "NUMA", "PLIX", "HAZE", "KORT", "SEVI",
    "BRAM", "QUOL", "ZANE", "LUFT", "VIRO", "MOSK", "TREB", "CALX", "YOLD", "FRIM", "GANO", "PESH", "DROV",
    "XIBA", "LOMT", "UZEK", "SNAV", "HELB", "KIFO", "RODA", "JEMU", "BIXT", "WALP", "NOEL", "CRUZ", "FOGA",
    "MEVS", "TIRK", "GLUM", "OPAL", "VESK", "DAFU", "SKOL", "ZIRP", "HOBA", "LENZ", "PRAU", "QIMS", "BEVO",
    "TAKU", "MUFL", "GIRN", "YAKS", "FOLP", "CHEV", "NIDO", "WUMB", "REXA", "DOSK", "IVRO", "KLEP",
};

void level_entry_name(char *out, int outlen, int level, int classic) {
  if (classic && level <= 32)
    snprintf(out, outlen, "lev%03d", level);
  else
    snprintf(out, outlen, "zibo-%03d", level);
}

int convert_level(const unsigned char *buf, int size) {
  // A short file would make the conversion read past the buffer: refuse it whole.
  if (!buf || size < LEVEL_FILE_SIZE) return 0;
  for (int y = 1; y <= MAP_H; y++) {
    for (int x = 1; x <= MAP_W; x++) {
      const unsigned char *rec = buf + ((y - 1) * MAP_W + (x - 1)) * LEVEL_RECORD_SIZE;
      int32_t start = (int32_t)read_le32(rec), px = (int32_t)read_le32(rec + 4);
      int32_t py = (int32_t)read_le32(rec + 8), tele = (int32_t)read_le32(rec + 12);
      rules_record_to_cell(start, px, py, tele, &Map[y][x]);
    }
  }
  return 1;
}

int LoadLevel(int level, int classic) {
  char name[32];
  level_entry_name(name, sizeof name, level, classic);
  int size = 0;
  unsigned char *buf = loadKSAFile(2, name, "zbl", &size);
  if (!buf) return 0;
  int ok = convert_level(buf, size);
  free(buf);
  return ok;
}

int32_t level_sets[PW_COUNT + 1];

// A level archive of a pack holds only its own levels (1 to N of the normal set), so the
// game ends after level N. Its optional "tilesets.txt" names each level's tile set.
void read_level_set(void) {
  int n = 0;
  char name[32];
  for (; n < 48; n++) {
    level_entry_name(name, sizeof name, n + 1, 0);
    int size = 0;
    unsigned char *buf = loadKSAFile(2, name, "zbl", &size);
    free(buf);
    if (!buf) break;
  }
  if (n > 0) maxmap = n;
  memset(level_sets, 0, sizeof level_sets);
  int size = 0;
  unsigned char *sets = loadKSAFile(2, "tilesets", "txt", &size);
  for (int i = 0; sets && i < size && i < PW_COUNT; i++)
    level_sets[i + 1] = sets[i] == '1' ? 1 : sets[i] == '2' ? 2 : sets[i] == 'c' ? 3 : 0;
  free(sets);
}

void setup_map_data(void) { rules_setup_level(Map, &MapData, Player.bonus_time); }

int init_maps(int level, int classic) {
  memset(Map, 0, sizeof Map);
  if (!LoadLevel(level, classic)) return 0;
  setup_map_data();
  return 1;
}
