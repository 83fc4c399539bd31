// Composition checks for the level tools.
#include "figures.h"

bool tile_box(const LevelSource &src, int *x0, int *y0, int *x1, int *y1) {
  Board b;
  board_from_level(&b, src);
  *x0 = LV_W + 1, *y0 = LV_H + 1, *x1 = 0, *y1 = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      if (b.type[y][x] == 0 && !(x == b.rx && y == b.ry)) continue;
      if (x < *x0) *x0 = x;
      if (x > *x1) *x1 = x;
      if (y < *y0) *y0 = y;
      if (y > *y1) *y1 = y;
    }
  return *x1 > 0;
}

bool is_centred(const LevelSource &src) {
  int x0, y0, x1, y1;
  if (!tile_box(src, &x0, &y0, &x1, &y1)) return false;
  // Twice the offset of the box's centre from the field's centre, in half cells.
  int dx = (x0 + x1) - (LV_W + 1), dy = (y0 + y1) - (LV_H + 1);
  bool cx = (x0 == 1 && x1 == LV_W) || (dx >= -2 && dx <= 2);
  bool cy = (y0 == 1 && y1 == LV_H) || (dy >= -2 && dy <= 2);
  return cx && cy;
}

int level_elements(const LevelSource &src) {
  Board b;
  board_from_level(&b, src);
  static const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
  int el = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      int t = b.type[y][x];
      if (t == 2) el |= EL_DOUBLE;
      if (t == 4 || t == 5) el |= EL_LANE;
      if (t < 6 || t > 9) continue;
      el |= EL_ARROW;
      int d = t - 6, n = b.type[y + dy[d]][x + dx[d]];
      // Up/down onto a horizontal lane or left/right onto a vertical one.
      if ((d < 2 && n == 5) || (d >= 2 && n == 4)) el |= EL_SIDE_PUSH;
    }
  if (b.t2x) {
    el |= EL_TELE;
    int a = b.type[b.t1y][b.t1x], c = b.type[b.t2y][b.t2x];
    if ((a >= 6 && a <= 9) || (c >= 6 && c <= 9)) el |= EL_TELE_ARROW;
  }
  return el;
}
