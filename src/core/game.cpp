// The level in play: playfield drawing, the play engine and the outcome sequences.
#include "core/game.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/backdrop.h"
#include "core/fpshelper.h"
#include "core/main.h"
#include "core/map_data.h"
#include "core/rules.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/shade.h"
#include "screens/backing.h"
#include "screens/pause.h"
#include "system/control.h"
#include "system/sound.h"

int32_t offx = 0, offy = 0;
// Scroll position in the painted backdrop (offx and offy are its low four bits) and the
// level band's backdrop in the theme's sheet.
int32_t back_x = 0, back_y = 0, back_band = 0;
int32_t dir = 0;
int32_t animframe = 0;
DissolveSlot dissolve[DISSOLVE_SLOTS];
int32_t px = 0, py = 0;
int32_t explosions[EXPLOSION_SLOTS];
int32_t explode_index = 0;
int32_t time_full = 0;

const char *OUCHWords[4] = {"OUCH", "DANG", "NOOO", "MEEH"};
const char *WELLDONEWords[4] = {"WELL DONE", "ADMIRABLE", "EXCELLENT", "SPLENDID!"};
const char *DONEWords[4] = {"DONE", "NICE", "COOL", "YEAH"};
const char *EndTexts[] = {"you have done it. your mission~",  "is accomplished. all %d levels~",
                          "are mastered and we hope it has~", "been a pleasure for you to guide~",
                          "marvok and zibo on their task.~",  "~",
                          "thanks for playing zibo~",         nullptr};

int (*engine_pause)(void) = pause_menu;

EngineState engine_state;
uint8_t cut_off[MAP_ROWS][MAP_COLS];

namespace {

// The tile sheet's column of the first puff frame in the fall's row.
const int CRACK_PUFF_COL = 6;

// How far the playfield's drop shadow falls, down and to the right, in pixels.
const int PLAYFIELD_SHADOW = 3;

// The cross on a tile out of reach: a light grey of the palette.
const uint32_t CUT_OFF_MARK = 0xC8D0E0;

// 1 when a tile vanished since the tiles out of reach were last worked out.
int reach_dirty = 0;

// The engine's asked-for directions: control bit of each facing.
const uint32_t FACE_CTRL[4] = {CTRL_DOWN, CTRL_UP, CTRL_LEFT, CTRL_RIGHT};

int is_teleport_end(int x, int y) {
  return (x == MapData.tele1_x && y == MapData.tele1_y) || (x == MapData.tele2_x && y == MapData.tele2_y);
}

// Screen position of a cell's top left corner.
int cell_sx(int x) { return 16 * (x - 1); }
int cell_sy(int y) { return 16 * (y + 2); }

// The background under a 16 x 16 cell at screen (x, y), y 32 or below: the window of the
// band's painted backdrop at the scroll position, one copy (its pad repeats the wrap), or,
// when the archive has no backdrops, the pattern window as before.
void draw_background_window(SDL_Surface *dst, int x, int y) {
  if (backdrops) {
    int bx = (x + back_x) % BACKDROP_W, by = (y - 32 + back_y) % BACKDROP_H;
    drawPic(dst, x, y, 16, 16, backdrops, bx, back_band * (BACKDROP_H + BACKDROP_PAD) + by, 16, 16);
    return;
  }
  drawPic(dst, x, y, 16, 16, tiles_backcurrent, offx, offy, 16, 16);
}

void start_explosion(int x, int y) {
  for (int i = 0; i < EXPLOSION_SLOTS; i++) {
    if (explosions[i] == -1) {
      explosions[i] = x * 65536 + y * 256;
      return;
    }
  }
}

void draw_explosions(void) {
  for (int i = 0; i < EXPLOSION_SLOTS; i++) {
    int32_t e = explosions[i];
    if (e == -1) continue;
    int x = (e >> 16) & 0xffff, y = (e >> 8) & 0xff, frame = e & 0xff;
    // a crack raises the puff of dust that ends the robot's fall (row 2, columns 6 to 8):
    // the row's first frames are the robot himself
    drawPic(screen, cell_sx(x), cell_sy(y), 16, 16, tiles, 16 * (CRACK_PUFF_COL + frame * 3 / 8), 32, 16, 16);
    explosions[i] = frame >= 7 ? -1 : e + 1;
  }
}

EngineState &at = engine_state;

// The grid in play as the rules core sees it.
RulesGrid play_grid(void) {
  RulesGrid g;
  g.type = &Map[0][0].type;
  g.state = &Map[0][0].state;
  g.stride = (int)(sizeof(MapCell) / sizeof(int32_t));
  g.tiles_left = &MapData.tiles_left;
  g.time = &MapData.time;
  g.score = &Player.score;
  g.tele1_x = MapData.tele1_x;
  g.tele1_y = MapData.tele1_y;
  g.tele2_x = MapData.tele2_x;
  g.tele2_y = MapData.tele2_y;
  return g;
}

// Shows and sounds what the rules did in this frame.
void apply_events(const RuleEvents &ev) {
  for (int i = 0; i < ev.count; i++) {
    const RuleEvent &e = ev.ev[i];
    switch (e.kind) {
      case EV_SOUND: play_sfx(e.a); break;
      case EV_FACE: dir = e.a; break;
      case EV_DISSOLVE:
        add_dissolve(e.a, e.b);
        reach_dirty = 1;
        break;
      case EV_CRACK:
        Map[e.b][e.a].pic_x = 1;
        Map[e.b][e.a].pic_y = 1;
        break;
      case EV_EXPLOSION: start_explosion(e.a, e.b); break;
      default: break;
    }
  }
}

// The robot picture's place: its cell, less what is still to go of a move under way
// (3 pixels a frame, the last frame 4).
void place_robot(void) {
  px = cell_sx(at.cx);
  py = cell_sy(at.cy);
  if (at.move < 0) return;
  int left = 16 - (at.step >= MOVE_FRAMES ? 16 : 3 * at.step);
  px -= FACE_DX[at.move] * left;
  py -= FACE_DY[at.move] * left;
}

// Directions asked for in the control bits, as FACE_BIT flags.
int asked_faces(uint32_t held) {
  int asked = 0;
  for (int f = 0; f < 4; f++)
    if (held & FACE_CTRL[f]) asked |= FACE_BIT(f);
  return asked;
}

// A click near the robot asks for the direction from the picture's centre to the click.
uint32_t pointer_request(int32_t mx, int32_t my) {
  if (mx == -1 || my < 48) return 0;
  if (mx < px - 16 || mx > px + 32 || my < py - 16 || my > py + 32) return 0;
  int dx = abs(mx - (px + 8)), dy = abs(my - (py + 8));
  if (dx <= 10 && dy <= 10) return 0;
  if (dx < dy) return my >= py + 8 ? CTRL_DOWN : CTRL_UP;
  return mx >= px + 8 ? CTRL_RIGHT : CTRL_LEFT;
}

void music_quiet(void) { MP_VolumeMusic(music_volume >> 2); }
void music_restore(void) { MP_VolumeMusic(music_volume); }

void do_pause(void) {
  play_sfx(SFX_PAUSE);
  music_quiet();
  int r = engine_pause();
  if (r == 2) {
    if (Player.lives > 1) {
      Player.lives--;
      cont = 2;
      at.leave = 1;
    }
  } else if (r == 3) {
    Player.lives = 0;
    cont = 0;
    at.leave = 1;
  }
  music_restore();
}

void robot_falls(void) {
  Player.lives = Player.lives - 1 + Player.keep_lives;
  Player.flawless = 0;
  music_quiet();
  play_sfx(SFX_EXPLODE2);
  explode_index = 0;
  aktion(SEQ_FALL);
  music_restore();
  plat_trace("fall %d lives %d score %d", curr_map, Player.lives, Player.score);
}

void level_won(void) {
  int won = curr_map;
  if (Player.flawless == 1) Player.lives++;
  music_quiet();
  play_sfx(SFX_LEVEL_WIN);
  aktion(SEQ_WON);
  music_restore();
  curr_map = curr_map >= maxmap ? 1 : curr_map + 1;
  rules_add_score(&Player.score, MapData.time + 100);
  plat_trace("won %d lives %d score %d", won, Player.lives, Player.score);
}

void time_up(void) {
  Player.lives = Player.lives - 1 + Player.keep_lives;
  music_quiet();
  play_sfx(SFX_LEVEL_DIE);
  aktion(SEQ_TIMEUP);
  music_restore();
  plat_trace("timeup %d lives %d score %d", curr_map, Player.lives, Player.score);
}

// A tile out of reach: two steps darker, with a light "no way" ring over its face (a
// shape, not a colour, so it reads for every player and unlike any tile's own mark).
const char *const CUT_OFF_RING[9] = {"...###...", ".##...##.", ".#....##.", "#....#..#", "#...#...#",
                                     "#..#....#", ".##....#.", ".##...##.", "...###..."};

void draw_cut_off(SDL_Surface *dst, int sx, int sy) {
  shade_rect(dst, sx + 1, sy + 1, 14, 14, 2);
  uint32_t mark = plat_map_rgb(dst, CUT_OFF_MARK), ink = plat_map_rgb(dst, 0x05050A);
  for (int pass = 0; pass < 2; pass++)  // the shadow one pixel down and right, then the ring
    for (int y = 0; y < 9; y++)
      for (int x = 0; x < 9; x++)
        if (CUT_OFF_RING[y][x] == '#')
          plat_fill_rect(dst, sx + 3 + x + (1 - pass), sy + 3 + y + (1 - pass), 1, 1, pass ? mark : ink);
}

}  // namespace

void draw_cell(SDL_Surface *dst, int x, int y) {
  const MapCell &c = Map[y][x];
  int sx = cell_sx(x), sy = cell_sy(y);
  if (c.type == TILE_EMPTY) {
    draw_background_window(dst, sx, sy);
    // the shadow the tiles up and left of it cast (light from the top left), so the
    // playfield floats over the background; the grid's empty border keeps x-1, y-1 in it
    const int S = PLAYFIELD_SHADOW;
    if (Map[y][x - 1].type != TILE_EMPTY) shade_rect(dst, sx, sy + S, S, 16 - S, 2);
    if (Map[y - 1][x].type != TILE_EMPTY) shade_rect(dst, sx + S, sy, 16 - S, S, 2);
    if (Map[y - 1][x - 1].type != TILE_EMPTY) shade_rect(dst, sx, sy, S, S, 2);
    return;
  }
  int col = c.pic_x - 1, row = c.pic_y - 1;
  if (c.type == TILE_DOUBLE) {
    col = 5 + (((x - 1) + (y - 1) + animframe / 4) % 4);
  } else if (is_teleport_end(x, y)) {
    col = 5 + animframe / 4;
    // A solid tile that is a teleporter end works as the teleporter tile does, so it shows
    // the teleporter's frames: those of its own sheet row are the double tile's, and a safe
    // tile would read as one that cracks.
    if (c.type == TILE_SOLID) row = 1;
  }
  drawPic(dst, sx, sy, 16, 16, tiles, 16 * col, 16 * row, 16, 16);
  if (cut_off[y][x]) draw_cut_off(dst, sx, sy);
}

void draw_play_frame(void) {
  plat_fill(screen, 0);
  draw_map(screen);
  drawPic(screen, 0, 0, 320, 48, top, 0, 0, 320, 48);
  // Mid-move the robot walks: a stride (robot sheet row 1 or 2) for the move's first frames,
  // then it stands as it passes; the stride alternates from cell to cell, so the legs swap.
  int stride = at.move >= 0 && at.step >= 1 && at.step <= 3 ? 1 + ((at.cx + at.cy) & 1) : 0;
  drawPic(screen, px, py, 16, 16, anim, 16 * dir, 16 * stride, 16, 16);
  draw_explosions();
  show_text();
}

void choose_tileset(void) {
  // A pack names each level's set; otherwise the first half of the set uses tiles 1.
  int set = !classic_mode && curr_map >= 1 && curr_map <= PW_COUNT ? level_sets[curr_map] : 0;
  if (classic_mode || set == 3)
    tiles = classic_tiles;
  else if (set)
    tiles = set == 1 ? tiles1 : tiles2;
  else
    tiles = curr_map <= maxmap / 2 ? tiles1 : tiles2;
}

namespace {

void start_attempt(void) {
  at.cx = MapData.start_x;
  at.cy = MapData.start_y;
  at.move = -1;
  place_robot();
  dir = FACE_DOWN;
  time_full = MapData.time;
  setup_backgroundpattern();
  choose_tileset();
  for (int i = 0; i < EXPLOSION_SLOTS; i++) explosions[i] = -1;
  for (int i = 0; i < DISSOLVE_SLOTS; i++) dissolve[i].frame = 0;
  // No clock second can equal this, so the first frame always takes its second off.
  at.last_sec = 0xffffffffu;
  at.move = -1;
  at.step = at.stand = at.leave = 0;
  memset(cut_off, 0, sizeof cut_off);
  reach_dirty = 0;
}

// Works out the tiles out of reach once the robot stands after a tile vanished.
void update_reach(void) {
  if (!reach_dirty || at.move >= 0) return;
  RulesGrid grid = play_grid();
  rules_stranded(&grid, at.cx, at.cy, cut_off);
  reach_dirty = 0;
}

// ---- outcome sequences ----

struct Sequence {
  int kind;
  int word;
  int done;
  int face;  // the robot's facing when the sequence began (the sequences stop dir at 5)
};

int theme_index(void) { return gfx_scheme >= 0 && gfx_scheme <= 2 ? gfx_scheme : 0; }

// The large lettering's colours (its amber face and sand bevel, light to dark) and the same
// steps on each theme's own ramps: amber in the night orbit, cyan under the sunset grid,
// lime in the circuit jungle.
const int LETTERING_COLOURS = 8;
const uint32_t LETTERING[3][LETTERING_COLOURS] = {
    {0xFFF4C0, 0xFFE070, 0xFFC040, 0xFF8A20, 0xC05810, 0xF0D8A8, 0xD0A870, 0xA07A4C},
    {0xB8FCFF, 0x50F0FF, 0x30B8D8, 0x1888B8, 0x10505E, 0xA4D4FF, 0x64A4F0, 0x3A72D0},
    {0xECFFB0, 0xC4E864, 0x8CB830, 0x5CC05C, 0x348A3C, 0xA8EC88, 0x8CB830, 0x567C1C},
};

const uint32_t INK = 0x05050A;

const char *const CONTINUE_LABELS[2] = {"YES~", "NO~"};

// The banner of the in-play words (rows 114 to 157 around the 32-pixel lettering at y 120),
// the top layer of the frame: the playfield under it muted to near-black grey between two
// rims in the theme's colour, so no tile or robot colour competes with the letters.
void draw_word_banner(int y) {
  int t = theme_index();
  uint32_t ink = plat_map_rgb(screen, INK), rim = plat_map_rgb(screen, THEME_RIM[t]);
  plat_fill_rect(screen, 0, y - 6, 320, 2, rim);
  plat_fill_rect(screen, 0, y - 4, 320, 1, ink);
  shade_mute_rect(screen, 0, y - 3, 320, 38);
  plat_fill_rect(screen, 0, y - 3, 320, 1, plat_map_rgb(screen, THEME_RIM_SHADE[t]));
  plat_fill_rect(screen, 0, y + 35, 320, 1, ink);
  plat_fill_rect(screen, 0, y + 36, 320, 2, rim);
}

// A word in the large lettering on its banner, in the theme's lettering colours.
void draw_banner_word(int x, const char *word) {
  draw_word_banner(120);
  put_text_large(screen, x, 120, word);
  int t = theme_index();
  if (t) shade_recolour_rect(screen, 0, 120, 320, 32, LETTERING[0], LETTERING[t], LETTERING_COLOURS);
}

// The prompt blinks with its plate.
void press_a_button(int y, int blink) {
  if (!blink) return;
  draw_framed_plate(42, y - 4, 236, 24);
  put_text(screen, 48, y, "PRESS A BUTTON");
}

void draw_robot_still(const Sequence &s) { drawPic(screen, px, py, 16, 16, anim, 16 * s.face, 0, 16, 16); }

void draw_end_texts(void) {
  static char line1[64];
  for (int i = 0; EndTexts[i]; i++) {
    const char *text = EndTexts[i];
    if (i == 1) {
      snprintf(line1, sizeof line1, EndTexts[1], maxmap);
      text = line1;
    }
    int n = (int)strlen(text);
    put_text1(screen, 4 * (41 - n), 128 + 12 * i, text);
  }
}

void draw_sequence(const Sequence &s, int blink) {
  if (s.kind == SEQ_START || s.kind == SEQ_CONTINUE) {
    drawPic(screen, 0, 0, 320, 48, top, 0, 0, 320, 48);
  } else {
    draw_map(screen);
    draw_raster();
    drawPic(screen, 0, 0, 320, 48, top, 0, 0, 320, 48);
    dir = 5;
  }
  show_text();
  // The robot and the tiles first, then the banner with its word, then the prompt's plate:
  // banners and plates are the frame's top layer and nothing is drawn over their text.
  switch (s.kind) {
    case SEQ_TIMEUP:
      draw_robot_still(s);
      draw_banner_word(48, "TIME UP");
      break;
    case SEQ_FALL:
      drawPic(screen, px, py, 16, 16, tiles, 16 * explode_index, 32, 16, 16);
      if (explode_index <= 7) explode_index++;
      draw_banner_word(96, OUCHWords[s.word]);
      break;
    case SEQ_START:
      drawPic(screen, 0, 0, 320, 240, letsgo, 0, 0, 320, 240);
      press_a_button(208, blink);
      if (curr_map > 1 && curr_map <= PW_COUNT) {
        memcpy(last_pw, pw[curr_map - 1], 5);
        draw_password_plate();
        put_text1(screen, 4, 8, "PASSWORD~");
        snprintf(tmp_string, sizeof tmp_string, "%s~", pw[curr_map - 1]);
        put_text1(screen, 4, 20, tmp_string);
      }
      return;
    case SEQ_WON:
      if (curr_map != maxmap) {
        drawPic(screen, px, py, 16, 16, tiles, 16 * ROBOT_CHEER_COL, 48, 16, 16);
        if (Player.flawless == 1)
          draw_banner_word(20, WELLDONEWords[s.word]);
        else
          draw_banner_word(100, DONEWords[s.word]);
        break;
      }
      drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
      cont = 0;
      fin = 1;
      draw_end_texts();
      press_a_button(216, blink);
      return;
    case SEQ_CONTINUE:
      drawPic(screen, 0, 0, 320, 240, gameover, 0, 0, 320, 240);
      put_text(screen, 2, 192, "CONTINUE~");
      put_text1(screen, 2, 216, tmp_string_c);
      // both answers in the small font beside the prompt, the chosen one lit
      draw_option_list(131, 198, 35, CONTINUE_LABELS, 2, cont ? 1 : 2);
      return;
  }
  press_a_button(208, blink);
}

void confirm(Sequence *s) {
  if (s->kind == SEQ_WON) Player.flawless = 1;
  s->done = 1;
  if (Player.lives <= 0 && end_game == 0) {
    end_game = 1;
    play_sfx(SFX_LEVEL_DIE);
    aktion(SEQ_CONTINUE);
  }
}

void handle_sequence_input(Sequence *s, uint32_t bits, int32_t mx) {
  if (bits & CTRL_QUIT) {
    quit_zibo = 1;
    s->done = 1;
    return;
  }
  if (mx != -1) confirm(s);
  if (bits & (CTRL_ACTION | CTRL_PAUSE)) confirm(s);
  if (bits & (CTRL_UP | CTRL_LEFT)) {
    snprintf(tmp_string_c, sizeof tmp_string_c, "YES~");
    play_sfx(SFX_SELECT);
    cont = 1;
  }
  if (bits & (CTRL_DOWN | CTRL_RIGHT)) {
    snprintf(tmp_string_c, sizeof tmp_string_c, "NO~");
    play_sfx(SFX_SELECT);
    cont = 0;
  }
}

}  // namespace

void setup_backgroundpattern(void) {
  int col = (int)((curr_map - 1) / 1.5);
  int row = rand() % 4;
  for (int k = 0; k < 4; k++)
    drawPic(tiles_backcurrent, 16 * (k & 1), 16 * (k >> 1), 16, 16, tiles_back, 16 * col, 16 * row, 16, 16);
  // the pattern's band of eight columns picks the place; its row, where the view starts
  back_band = col < 0 ? 0 : col / 8 < BACKDROP_BANDS ? col / 8 : BACKDROP_BANDS - 1;
  back_x = (row * 80 + offx) % BACKDROP_W;
  back_y = (row * 48 + offy) % BACKDROP_H;
}

void draw_map(SDL_Surface *dst) {
  // the backdrop's position steps with the pattern's offsets, over its whole period
  switch (dir) {
    case 0:
      offy = (offy + 1) & 15;
      back_y = (back_y + 1) % BACKDROP_H;
      break;
    case 1:
      offy = (offy - 1) & 15;
      back_y = (back_y + BACKDROP_H - 1) % BACKDROP_H;
      break;
    case 2:
      offx = (offx - 1) & 15;
      back_x = (back_x + BACKDROP_W - 1) % BACKDROP_W;
      break;
    case 3:
      offx = (offx + 1) & 15;
      back_x = (back_x + 1) % BACKDROP_W;
      break;
    default: break;
  }
  for (int x = 128; x <= 304; x += 16) draw_background_window(dst, x, 32);
  for (int y = 1; y <= MAP_H; y++)
    for (int x = 1; x <= MAP_W; x++) draw_cell(dst, x, y);
  draw_dissolves(dst);
}

void draw_dissolves(SDL_Surface *dst) {
  for (int i = 0; i < DISSOLVE_SLOTS; i++) {
    DissolveSlot &d = dissolve[i];
    if (d.frame <= 0) continue;
    drawPic(dst, 16 * d.x, 16 * d.y + 48, 16, 16, tiles, 16 * ((d.frame - 1) / 4), 48, 16, 16);
    d.frame = d.frame >= 16 ? 0 : d.frame + 1;
  }
}

void add_dissolve(int x, int y) {
  for (int i = 0; i < DISSOLVE_SLOTS; i++) {
    if (dissolve[i].frame == 0) {
      dissolve[i].frame = 1;
      dissolve[i].x = x - 1;
      dissolve[i].y = y - 1;
      return;
    }
  }
}

// Dims the playfield behind messages one palette step (about half the light).
void draw_raster(void) { shade_rect(screen, 0, 32, 320, 208, 1); }

// The tray at x 141 to 306, rows 16 to 31 of the top picture holds the time bar, drawn full
// from x 144 to 303, and the lives. The lives take a slot at its right end as wide as they
// are, parted from the bar by a ridge made of the tray's two rim columns; the bar runs up to
// the ridge and drains from its right end, covered row by row with the tray's empty row 17
// and closed by a copy of its own left edge.
void draw_time_bar(int lives) {
  int slot = lives > 0 ? 302 - 16 * lives : 306;  // the slot's left wall, or the tray's right rim
  int span = slot - HUD_BAR_X - 2;
  if (span < 0) span = 0;
  int left = MapData.time < 0 ? 0 : MapData.time;
  int fill = time_full > 0 && left < time_full ? span * left / time_full : span;
  int x = HUD_BAR_X + fill, w = 306 - x;
  for (int y = 18; y <= 29; y++) drawPic(screen, x, y, w, 1, top, x, 17, w, 1);
  if (fill > 0) drawPic(screen, x, 18, 1, 12, top, HUD_BAR_X - 1, 18, 1, 12);
  if (lives > 0 && slot > 143) {
    drawPic(screen, slot - 1, 17, 1, 14, top, 306, 17, 1, 14);
    drawPic(screen, slot, 17, 1, 14, top, 141, 17, 1, 14);
  }
}

void show_text(void) {
  snprintf(tmp_string, sizeof tmp_string, "LEVEL   %02d~", curr_map);
  put_text1(screen, 144, 6, tmp_string);
  snprintf(tmp_string, sizeof tmp_string, "TIME  %02d~", MapData.time);
  put_text1(screen, 240, 6, tmp_string);
  snprintf(tmp_string, sizeof tmp_string, "%05d~", Player.score);
  // a plate under the score, as wide as its digits, so it reads on every background strip
  // and on the dimmed one of the outcome screens: muted, between a near-black line and the
  // theme's rim on either side (the top bar closes it above, the playfield below)
  int digits = (int)strlen(tmp_string) - 1, w = 16 * digits + 4;
  uint32_t ink = plat_map_rgb(screen, INK), rim = plat_map_rgb(screen, THEME_RIM[theme_index()]);
  shade_mute_rect(screen, 222, 32, w, 16);
  plat_fill_rect(screen, 220, 32, 1, 16, rim);
  plat_fill_rect(screen, 221, 32, 1, 16, ink);
  plat_fill_rect(screen, 222 + w, 32, 1, 16, ink);
  plat_fill_rect(screen, 223 + w, 32, 1, 16, rim);
  put_text(screen, 224, 32, tmp_string);
  int n = Player.lives > 10 ? 10 : Player.lives;
  draw_time_bar(n);
  for (int i = 0; i < n; i++) drawPic(screen, 288 - 16 * i, 16, 16, 16, anim, 48, 0, 16, 16);
}

void engine(void) {
  start_attempt();
  plat_trace("level %d lives %d score %d tiles %d time %d", curr_map, Player.lives, Player.score, MapData.tiles_left,
             MapData.time);
  aktion(SEQ_START);
  if (quit_zibo) return;
  initFPS();
  for (;;) {
    int32_t mx = -1, my = -1;
    uint32_t bits = check_controls(&mx, &my, 0, 0, nullptr);
    animframe = (animframe + 1) % 16;
    if (bits & CTRL_QUIT) {
      quit_zibo = 1;
      at.leave = 1;
    }
    if (bits & (CTRL_ACTION | CTRL_PAUSE)) do_pause();
    uint32_t request = at.move < 0 ? pointer_request(mx, my) : 0;
    if (quit_zibo) return;
    draw_play_frame();
    uint32_t sec = plat_ticks() / 1000;
    uint32_t held = get_controls() | request;
    int flags = (sec != at.last_sec ? RULES_NEW_SECOND : 0) | (held & CTRL_WARP ? RULES_WARP : 0);
    RulesGrid grid = play_grid();
    static RuleEvents events;
    RulesOutcome end = rules_frame(&grid, &at, asked_faces(held), flags, &events);
    apply_events(events);
    update_reach();
    place_robot();
    switch (end) {
      case RULES_FELL: robot_falls(); return;
      case RULES_WON: level_won(); return;
      case RULES_TIMEUP: time_up(); return;
      default: break;
    }
    GFX_Flip(screen);
    controlFPS();
    if (at.leave) return;
    at.last_sec = sec;
  }
}

void aktion(int kind) {
  if (quit_zibo) return;
  plat_trace("screen sequence %d", kind);
  Sequence s = {kind, (int)(plat_ticks() % 4), 0, dir >= 0 && dir <= 3 ? (int)dir : FACE_DOWN};
  snprintf(tmp_string_c, sizeof tmp_string_c, "YES~");
  cont = 1;
  initFPS();
  int blink = 1, counter = 1;
  for (;;) {
    draw_sequence(s, blink);
    int32_t mx = -1, my = -1;
    uint32_t bits = check_controls(&mx, &my, 0, 0, nullptr);
    handle_sequence_input(&s, bits, mx);
    if (quit_zibo) break;
    GFX_Flip(screen);
    controlFPS();
    if (s.done) break;
    counter = (counter + 1) % 8;
    if (counter == 0) blink = !blink;
  }
  setup_backgroundpattern();
}
