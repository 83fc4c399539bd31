// Level model: loading level files into the grid and preparing it for play.
#include "map_data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../platform/winksa.h"
#include "main.h"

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

static int32_t read_le32(const unsigned char *p) {
  return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
}

int convert_level(const unsigned char *buf, int size) {
  // A short file would make the conversion read past the buffer: refuse it whole.
  if (!buf || size < LEVEL_FILE_SIZE) return 0;
  for (int y = 1; y <= MAP_H; y++) {
    for (int x = 1; x <= MAP_W; x++) {
      const unsigned char *rec = buf + ((y - 1) * MAP_W + (x - 1)) * LEVEL_RECORD_SIZE;
      int32_t start = read_le32(rec), px = read_le32(rec + 4);
      int32_t py = read_le32(rec + 8), tele = read_le32(rec + 12);
      MapCell &c = Map[y][x];
      if (tele != 0 || (px == 5 && py == 2)) c.teleport = 1;
      if (start != 0 || (px == 1 && py == 3)) {
        c.start = 1;
        c.pic_x = 3;
        c.pic_y = 1;
      } else {
        c.pic_x = px;
        c.pic_y = py;
      }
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

static int32_t type_of_picture(int32_t px, int32_t py) {
  if (px < 1 || px > 5) return TILE_EMPTY;
  if (py == 1) return px;
  if (py == 2) return px + 5;
  return TILE_EMPTY;
}

void setup_map_data(void) {
  memset(&MapData, 0, sizeof MapData);
  int teleports = 0, counted = 0;
  for (int y = 1; y <= MAP_H; y++) {
    for (int x = 1; x <= MAP_W; x++) {
      MapCell &c = Map[y][x];
      c.state = 0;
      if (c.teleport == 1) {
        if (teleports == 0) {
          MapData.tele1_x = x;
          MapData.tele1_y = y;
        } else if (teleports == 1) {
          MapData.tele2_x = x;
          MapData.tele2_y = y;
        }
        teleports++;
      }
      if (c.start == 1) {
        MapData.start_x = x;
        MapData.start_y = y;
      }
      c.type = type_of_picture(c.pic_x, c.pic_y);
      if (c.type == TILE_SINGLE || c.type == TILE_DOUBLE) counted++;
    }
  }
  MapData.tiles_left = counted;
  int limit = counted < 20 ? 20 : (counted > 99 ? 99 : counted);
  MapData.time = Player.bonus_time + limit;
}

int init_maps(int level, int classic) {
  memset(Map, 0, sizeof Map);
  if (!LoadLevel(level, classic)) return 0;
  setup_map_data();
  return 1;
}
