// The level editor's screen: the playfield as the game draws it, a palette and status lines
// in the top bar's place, mouse painting, keyboard commands, and play through the engine.
#include "editor.h"

#include <SDL/SDL.h>
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fpshelper.h"
#include "core/game.h"
#include "core/main.h"
#include "core/map_data.h"
#include "edit_level.h"
#include "pack.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/winksa.h"
#include "system/control.h"
#include "system/sound.h"
#include "verdict.h"

int ed_tool = 1, ed_tileset = 0;

namespace {

// Panel layout in the 320 x 240 frame: palette row, then three text lines above the field.
const int PAL_Y = 1, PAL_STEP = 17, LINE1 = 19, LINE2 = 28, LINE3 = 37, FIELD_Y = 48;
const int ROUTE_X = 224, PLAY_X = 280, SET_X = 248;
// Keys that pick each palette tool.
const char TOOL_KEYS[ED_PALETTE + 1] = "0123456789tsmx";
const char *SET_NAMES[3] = {"SET 1", "SET 2", "CLASSIC"};

char path[PATH_MAX] = "new-level.txt";
int level_number = 1;  // of a shipped file name: the HUD's level and the background
int painting = 0;      // mouse button of the stroke under way, 0 when none
int changed = 0;       // level changed this frame: ask for a new verdict
int title_mode = 0;
std::string title_edit;
char message[48] = "";
int message_frames = 0;
int esc_armed = 0;  // a first Escape or close with unsaved changes asked
int help_shown = 0;
int hover_x = 0, hover_y = 0;  // field cell under the pointer, 0 when none
int frame_count = 0;
std::string load_error;  // the source could not be opened: the window shows why
std::string pack_title;  // name and author of the pack the level's folder belongs to
Verdict verdict;

void say(const std::string &text) {
  size_t n = text.size() < sizeof message - 1 ? text.size() : sizeof message - 1;
  memcpy(message, text.data(), n);
  message[n] = 0;
  message_frames = 90;
}

// A modifier counts when the key event carried it or it is still held: a fast Ctrl+S can
// release Ctrl before the frame that reads the S.
int held_ctrl(int mod) { return (mod & KMOD_CTRL) || plat_key_held(SDLK_LCTRL) || plat_key_held(SDLK_RCTRL); }
int held_shift(int mod) { return (mod & KMOD_SHIFT) || plat_key_held(SDLK_LSHIFT) || plat_key_held(SDLK_RSHIFT); }

// The tile set and background belong to a level number, as in the game.
void apply_tileset(void) {
  classic_mode = ed_tileset == 2;
  maxmap = classic_mode ? 32 : 48;
  int n = level_number;
  if (ed_tileset == 0 && n > 24) n = 1;
  if (ed_tileset == 1 && n <= 24) n = 25;
  if (ed_tileset == 2 && n > 32) n = 1;
  curr_map = n;
  choose_tileset();
  setup_backgroundpattern();
}

// Level number and tile set from a shipped name: zibo-NNN (normal) or levNNN (classic).
void guess_level(const char *p) {
  const char *base = strrchr(p, '/');
  base = base ? base + 1 : p;
  int n = 0;
  if (sscanf(base, "zibo-%3d", &n) == 1 && n >= 1 && n <= 48) {
    level_number = n;
    ed_tileset = n <= 24 ? 0 : 1;
  } else if (sscanf(base, "lev%3d", &n) == 1 && n >= 1 && n <= 32) {
    level_number = n;
    ed_tileset = 2;
  }
}

// The grid and its level record as the game loads them, from the level being edited.
void load_into_map(void) {
  static unsigned char bytes[LEVEL_FILE_SIZE];
  level_to_bytes(ed_level, bytes);
  memset(Map, 0, sizeof Map);
  convert_level(bytes, LEVEL_FILE_SIZE);
  Player.bonus_time = 0;
  setup_map_data();
}

void fill(int x, int y, int w, int h, Uint32 colour) {
  SDL_Rect r = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
  SDL_FillRect(screen, &r, colour);
}

// Picture of a palette tool: its tile, the robot for the starts.
void draw_tool(int i, int x, int y) {
  char ch = ED_PALETTE_CHARS[i];
  if (ch == '.') {
    fill(x, y, 16, 16, SDL_MapRGB(screen->format, 0, 0, 0));
    return;
  }
  static const int pics[ED_PALETTE][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2},
                                          {2, 2}, {3, 2}, {4, 2}, {5, 2}, {3, 1}, {0, 0}, {3, 1}};
  if (pics[i][0]) drawPic(screen, x, y, 16, 16, tiles, 16 * (pics[i][0] - 1), 16 * (pics[i][1] - 1), 16, 16);
  if (ch == 'S' || ch == '@') drawPic(screen, x, y, 16, 16, anim, 0, 0, 16, 16);
  if (ch == '*') put_text1(screen, x + 4, y + 4, "T~");
}

std::string verdict_text(void) { return verdict_line(verdict); }

// A title as the small font can show it: characters it has no glyph for become blanks.
std::string shown(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (!strchr(SMALL_GLYPH_ORDER, toupper((unsigned char)c)) && c != '?') c = ' ';
  return out;
}

void draw_panel(void) {
  fill(0, 0, 320, FIELD_Y, SDL_MapRGB(screen->format, 16, 16, 40));
  for (int i = 0; i < ED_PALETTE; i++) {
    int x = 1 + PAL_STEP * i;
    draw_tool(i, x, PAL_Y);
    if (i == ed_tool) {  // a yellow frame round the chosen tile
      Uint32 c = SDL_MapRGB(screen->format, 255, 220, 0);
      fill(x - 1, PAL_Y - 1, 18, 1, c);
      fill(x - 1, PAL_Y + 16, 18, 1, c);
      fill(x - 1, PAL_Y, 1, 16, c);
      fill(x + 16, PAL_Y, 1, 16, c);
    }
  }
  snprintf(tmp_string, sizeof tmp_string, "%s~", SET_NAMES[ed_tileset]);
  put_text1(screen, SET_X, 5, tmp_string);
  std::string title = shown(title_mode ? title_edit : ed_level.title);
  if (title.empty() && !title_mode) title = "(CLICK HERE TO NAME IT)  F1 HELP";
  snprintf(tmp_string, sizeof tmp_string, "%s%s~", title.c_str(), ed_dirty && !title_mode ? " *" : "");
  put_text1(screen, 0, LINE1, tmp_string);
  if (hover_x) {
    snprintf(tmp_string, sizeof tmp_string, "%2d,%d~", hover_x, hover_y);
    put_text1(screen, 272, LINE1, tmp_string);
  }
  if (title_mode) fill(8 * (int)title_edit.size(), LINE1, 7, 8, SDL_MapRGB(screen->format, 255, 255, 255));
  if (verdict.kind == V_SOLVABLE && verdict.figures_ready)
    snprintf(tmp_string, sizeof tmp_string, "TILES %d TIME %dS D%d H%d F%d R%d~", verdict.counted, verdict.limit,
             verdict.decisions, verdict.horizon, verdict.forced, verdict.rest);
  else
    snprintf(tmp_string, sizeof tmp_string, "TILES %d TIME %dS~", verdict.counted, verdict.limit);
  put_text1(screen, 0, LINE2, tmp_string);
  put_text1(screen, ROUTE_X, LINE2, "ROUTE~");
  put_text1(screen, PLAY_X, LINE2, "PLAY~");
  std::string line3 = message_frames > 0 ? message : verdict_text();
  snprintf(tmp_string, sizeof tmp_string, "%s~", line3.c_str());
  put_text1(screen, 0, LINE3, tmp_string);
}

void outline(int x, int y, int w, int h, Uint32 c) {
  fill(x, y, w, 1, c);
  fill(x, y + h - 1, w, 1, c);
  fill(x, y, 1, h, c);
  fill(x + w - 1, y, 1, h, c);
}

// The cell under the pointer, and the cell a verdict names (blinking red).
void draw_cells(void) {
  if (hover_x)
    outline(16 * (hover_x - 1), FIELD_Y + 16 * (hover_y - 1), 16, 16, SDL_MapRGB(screen->format, 255, 255, 255));
  if (verdict.kind == V_UNSOLVABLE && verdict.cell_x && (frame_count / 8) % 2 == 0) {
    Uint32 red = SDL_MapRGB(screen->format, 255, 40, 40);
    outline(16 * (verdict.cell_x - 1), FIELD_Y + 16 * (verdict.cell_y - 1), 16, 16, red);
    outline(16 * (verdict.cell_x - 1) + 1, FIELD_Y + 16 * (verdict.cell_y - 1) + 1, 14, 14, red);
  }
}

const char *const HELP_LINES[] = {
    "LEFT BUTTON   PAINT, PICK, CLICK",
    "RIGHT BUTTON  ERASE",
    "0-9 T S M X   CHOOSE A TILE",
    "LEFT RIGHT    STEP THROUGH TILES",
    "Z  Y          UNDO  REDO",
    "RETURN F2     EDIT THE TITLE",
    "TAB           TILE SET 1, 2, CLASSIC",
    "R             SHOW THE ROUTE",
    "P             PLAY, LEAVE BY PAUSE",
    "CTRL+S        SAVE",
    "ESC           QUIT",
    "F1            THIS HELP ON AND OFF",
};

void draw_help(void) {
  fill(8, FIELD_Y + 4, 304, 184, SDL_MapRGB(screen->format, 16, 16, 40));
  outline(8, FIELD_Y + 4, 304, 184, SDL_MapRGB(screen->format, 255, 220, 0));
  put_text1(screen, 16, FIELD_Y + 12, "CONTROLS~");
  int y = FIELD_Y + 28;
  for (const char *line : HELP_LINES) {
    snprintf(tmp_string, sizeof tmp_string, "%s~", line);
    put_text1(screen, 16, y, tmp_string);
    y += 12;
  }
}

// Cuts text into lines of at most width characters, at blanks where it can.
std::vector<std::string> wrap(const std::string &text, size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut == width ? cut : cut + 1);
  }
  lines.push_back(rest);
  return lines;
}

// A source that cannot be opened: the reason, with its line, in the window.
void draw_load_error(void) {
  plat_fill(screen, 0);
  fill(0, 0, 320, 240, SDL_MapRGB(screen->format, 16, 16, 40));
  put_text1(screen, 8, 16, "THIS LEVEL CANNOT BE OPENED~");
  int y = 40;
  for (const std::string &line : wrap(shown(load_error), 38)) {
    if (y > 200) break;
    snprintf(tmp_string, sizeof tmp_string, "%s~", line.c_str());
    put_text1(screen, 8, y, tmp_string);
    y += 12;
  }
  put_text1(screen, 8, 220, "ESC QUITS~");
  GFX_Flip(screen);
}

void draw_frame(void) {
  frame_count++;
  if (!load_error.empty()) {
    draw_load_error();
    return;
  }
  load_into_map();
  animframe = (animframe + 1) % 16;
  dir = 5;  // the background stands still while editing
  plat_fill(screen, 0);
  draw_map(screen);
  if (MapData.start_x)
    drawPic(screen, 16 * (MapData.start_x - 1), 16 * (MapData.start_y + 2), 16, 16, anim, 0, 0, 16, 16);
  draw_cells();
  draw_panel();
  if (help_shown) draw_help();
  GFX_Flip(screen);
}

void request_verdict(void) {
  verdict_request(ed_level);
  verdict_poll(&verdict);
}

// The trace tells each new verdict once, as the status line shows it.
void trace_verdict(void) {
  static std::string last;
  std::string text = verdict_text();
  if (verdict.kind == V_PENDING || text == last) return;
  last = text;
  plat_trace("verdict %s", text.c_str());
}

void save(void) {
  verdict_wait(&verdict);
  std::string err;
  if (ed_save(path, verdict.kind == V_SOLVABLE ? verdict.route : std::string(), &err)) {
    const char *base = strrchr(path, '/');
    say(std::string("SAVED ") + (base ? base + 1 : path));
    printf("zibo-edit: saved %s\n", path);
  } else {
    say("CANNOT SAVE");
    fprintf(stderr, "zibo-edit: %s\n", err.c_str());
  }
}

void show_route(void) {
  verdict_wait(&verdict);
  if (verdict.kind != V_SOLVABLE) {
    say("NO ROUTE TO SHOW");
    return;
  }
  editor_play(1);
}

// Tab: the next tile set, kept in the level's source.
void cycle_tileset(void) {
  ed_tileset = (ed_tileset + 1) % 3;
  ed_set_tileset(ed_tileset + 1);
  apply_tileset();
}

void paint_at(int mx, int my, int button) {
  if (my < FIELD_Y) return;
  int x = mx / 16 + 1, y = (my - FIELD_Y) / 16 + 1;
  char ch = button == SDL_BUTTON_RIGHT ? '.' : ED_PALETTE_CHARS[ed_tool];
  if (ed_paint(x, y, ch)) changed = 1;
}

void track_pointer(int mx, int my) {
  if (my >= FIELD_Y && my < FIELD_Y + 16 * LV_H && mx >= 0 && mx < 16 * LV_W) {
    hover_x = mx / 16 + 1;
    hover_y = (my - FIELD_Y) / 16 + 1;
  } else {
    hover_x = hover_y = 0;
  }
}

void end_stroke(void) {
  if (!painting) return;
  painting = 0;
  ed_checkpoint_unused();
}

}  // namespace

void editor_click(int mx, int my, int button) {
  track_pointer(mx, my);
  end_stroke();
  if (!load_error.empty()) return;
  if (help_shown) {  // a click closes the help
    help_shown = 0;
    return;
  }
  if (title_mode) return;
  if (my >= FIELD_Y) {
    ed_checkpoint();
    painting = button;
    paint_at(mx, my, button);
    return;
  }
  if (my < PAL_Y + 17) {
    int i = (mx - 1) / PAL_STEP;
    if (mx >= 1 && i < ED_PALETTE)
      ed_tool = i;
    else if (mx >= SET_X)
      cycle_tileset();
  } else if (my < LINE2) {
    title_mode = 1;
    title_edit = ed_level.title;
  } else if (my < LINE3) {
    if (mx >= PLAY_X)
      editor_play(0);
    else if (mx >= ROUTE_X)
      show_route();
  }
}

void editor_drag(int mx, int my) {
  track_pointer(mx, my);
  if (painting) paint_at(mx, my, painting);
}

void editor_release(void) { end_stroke(); }

namespace {

void title_key(int sym, int mod) {
  if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
    title_mode = 0;
    if (!title_edit.empty()) ed_set_title(title_edit);
  } else if (sym == SDLK_ESCAPE) {
    title_mode = 0;
  } else if (sym == SDLK_BACKSPACE) {
    if (!title_edit.empty()) title_edit.pop_back();
  } else if (sym >= 32 && sym < 127 && sym != '~' && (int)title_edit.size() < ED_TITLE_MAX) {
    char c = (char)sym;
    if (held_shift(mod) && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    title_edit += c;
  }
}

// Returns 1 when the editor is to end.
// Escape or the window's close button: ends the editor at once without unsaved changes,
// else only when asked a second time. Returns 1 when the editor is to end.
int quit_asked(void) {
  if (!ed_dirty || esc_armed) return 1;
  esc_armed = 1;
  say("UNSAVED: CTRL+S SAVES, QUIT AGAIN DROPS");
  return 0;
}

int edit_key(int sym, int mod) {
  if (!load_error.empty()) return sym == SDLK_ESCAPE;
  if (sym != SDLK_ESCAPE) esc_armed = 0;
  if (sym == SDLK_F1 || (help_shown && sym == SDLK_ESCAPE)) {
    help_shown = !help_shown;
    return 0;
  }
  if (held_ctrl(mod)) {
    if (sym == SDLK_s) save();
    if (sym == SDLK_z && ed_undo()) changed = 1;
    if (sym == SDLK_y && ed_redo()) changed = 1;
    return 0;
  }
  const char *k = sym > 0 && sym < 127 ? strchr(TOOL_KEYS, sym) : nullptr;
  if (k) {
    ed_tool = (int)(k - TOOL_KEYS);
    return 0;
  }
  switch (sym) {
    case SDLK_z: changed |= ed_undo(); break;
    case SDLK_y: changed |= ed_redo(); break;
    case SDLK_LEFT: ed_tool = (ed_tool + ED_PALETTE - 1) % ED_PALETTE; break;
    case SDLK_RIGHT: ed_tool = (ed_tool + 1) % ED_PALETTE; break;
    case SDLK_TAB: cycle_tileset(); break;
    case SDLK_F2:
    case SDLK_RETURN:
      title_mode = 1;
      title_edit = ed_level.title;
      break;
    case SDLK_r: show_route(); break;
    case SDLK_p: editor_play(0); break;
    case SDLK_ESCAPE: return quit_asked();
    default: break;
  }
  return 0;
}

// Drains this frame's input; 1 when the editor is to end.
int handle_input(void) {
  SDL_Event ev;
  int scale = zoom ? 2 : 1;
  plat_poll_begin();
  while (plat_poll_event(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        if (!load_error.empty() || quit_asked()) {
          quit_zibo = 1;
          return 1;
        }
        break;
      case SDL_KEYDOWN:
        if (title_mode)
          title_key(ev.key.keysym.sym, ev.key.keysym.mod);
        else if (edit_key(ev.key.keysym.sym, ev.key.keysym.mod))
          return 1;
        if (quit_zibo) return 1;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT || ev.button.button == SDL_BUTTON_RIGHT)
          editor_click(ev.button.x / scale, ev.button.y / scale, ev.button.button);
        if (quit_zibo) return 1;
        break;
      case SDL_MOUSEBUTTONUP: editor_release(); break;
      case SDL_MOUSEMOTION:
        track_pointer(ev.motion.x / scale, ev.motion.y / scale);
        if (painting && (ev.motion.state & SDL_BUTTON(painting))) editor_drag(ev.motion.x / scale, ev.motion.y / scale);
        break;
      default: break;
    }
  }
  return 0;
}

// ---- play and the route's autopilot ----

std::string pilot_route;
int pilot_phase, pilot_frames, pilot_index, pilot_key;

void pilot_click(void) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = SDL_PRESSED;
  SDL_PushEvent(&ev);  // at (0, 0): confirms a sequence, asks no move in play
}

void pilot_hold(int sym, int down) {
  int n = 0;
  Uint8 *keys = SDL_GetKeyState(&n);
  if (sym >= 0 && sym < n) keys[sym] = down ? 1 : 0;
}

// Runs at the start of every frame's input poll: confirms the start sequence, then holds
// each move's key for one frame while the robot stands, then confirms the outcome.
void pilot_frame(void) {
  pilot_frames++;
  if (pilot_phase == 0) {
    if (pilot_frames == 15) {
      pilot_click();
      pilot_phase = 1;
    }
    return;
  }
  if (pilot_phase == 1) {
    if (pilot_key >= 0) {
      if (engine_state.move < 0) return;  // not yet under way
      pilot_hold(pilot_key, 0);
      pilot_key = -1;
      pilot_index++;
      return;
    }
    if (engine_state.move >= 0) return;
    if (pilot_index >= (int)pilot_route.size()) {
      pilot_phase = 2;
      pilot_frames = 0;
      return;
    }
    static const char moves[] = "UDLR";
    const char *m = strchr(moves, pilot_route[pilot_index]);
    pilot_key = key_buttons[m ? m - moves : 0];
    pilot_hold(pilot_key, 1);
    return;
  }
  if (pilot_frames == 45) pilot_click();
}

int level_track(void) { return classic_mode ? MUS_CLASSIC_GAME : MUS_GAME1 + ((curr_map - 1) / 2) % 8; }

// The archives: --data, else data/ beside the program (a build), else the installed
// data relative to the program, else ./data.
std::string find_data(const char *given) {
  if (given) return given;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    char *slash = strrchr(self, '/');
    if (slash) *slash = 0;
    const std::string near[2] = {std::string(self) + "/data", std::string(self) + "/" ZIBO_EDIT_REL_DATA};
    for (const std::string &d : near)
      if (access((d + "/gfx.ksa").c_str(), R_OK) == 0) return d;
  }
  return "./data";
}

int usage(FILE *to) {
  fprintf(to,
          "usage: zibo-edit [--data DIR] [--set 1|2|classic] [--budget NODES] [--play] [LEVEL.txt]\n"
          "       zibo-edit [--data DIR] [--base MAPS.ksa] --pack PACK-DIR OUT.ksa\n"
          "       zibo-edit --help | --version\n"
          "Opens LEVEL.txt (or a new level) in the level editor; F1 there shows the keys.\n"
          "--pack builds the levels archive of a pack folder; see zibo-edit(6).\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

void editor_play(int autopilot) {
  end_stroke();
  apply_tileset();
  load_into_map();
  Player.lives = 3;
  Player.keep_lives = 1;  // a try in the editor costs nothing
  Player.flawless = 1;
  Player.score = 0;
  end_game = 1;  // and never ends in the continue prompt
  fin = 0;
  if (autopilot) {
    pilot_route = verdict.route;
    pilot_phase = pilot_frames = pilot_index = 0;
    pilot_key = -1;
    plat_set_frame_hook(pilot_frame);
  }
  play_music(level_track(), -1);
  engine();
  stop_music();
  if (autopilot) {
    plat_set_frame_hook(nullptr);
    if (pilot_key >= 0) pilot_hold(pilot_key, 0);
  }
  apply_tileset();  // the engine's sequences pick a fresh background
  initFPS();
}

int editor_main(int argc, char **argv) {
  const char *file = nullptr, *given_data = nullptr, *set = nullptr, *base = nullptr;
  const char *pack_dir = nullptr, *pack_out = nullptr;
  int play_only = 0;  // --play: one try of the level in the engine, then the end
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--pack") && i + 2 < argc) {
      pack_dir = argv[++i];
      pack_out = argv[++i];
    } else if (!strcmp(argv[i], "--data") && i + 1 < argc) {
      given_data = argv[++i];
    } else if (!strcmp(argv[i], "--base") && i + 1 < argc) {
      base = argv[++i];
    } else if (!strcmp(argv[i], "--budget") && i + 1 < argc) {
      verdict_budget = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--play")) {
      play_only = 1;
    } else if (!strcmp(argv[i], "--set") && i + 1 < argc) {
      set = argv[++i];
    } else if (!strcmp(argv[i], "--help")) {
      return usage(stdout);
    } else if (!strcmp(argv[i], "--version")) {
      printf("zibo-edit %s\n", ZIBO_VERSION);
      return 0;
    } else if ((argv[i][0] == '-' && argv[i][1]) || file) {
      return usage(stderr);  // an unknown option, or a second level
    } else {
      file = argv[i];
    }
  }
  if (play_only && (!file || access(file, F_OK) != 0)) return usage(stderr);  // --play needs a level
  std::string data = find_data(given_data);
  if (pack_dir) return pack_levels(pack_dir, base ? base : (data + "/maps.ksa").c_str(), pack_out);
  if (file) {
    snprintf(path, sizeof path, "%s", file);
    guess_level(file);
  }
  if (set) ed_tileset = !strcmp(set, "2") ? 1 : !strcmp(set, "classic") ? 2 : 0;
  std::string err;
  ed_new();
  if (file && access(file, F_OK) == 0) {
    if (ed_load(file, &err)) {
      if (ed_level.tileset && !set) ed_tileset = ed_level.tileset - 1;  // the source's own set
    } else {
      // Shown in the window as well: started from a file manager there is no terminal.
      fprintf(stderr, "zibo-edit: %s\n", err.c_str());
      load_error = err;
    }
  }
  pack_title = pack_caption(path);

  plat_init();
  for (int slot = 0; slot < 3; slot++) {
    std::string p = data + "/" + archives[slot] + ".ksa";
    ksa_file[slot] = fopen(p.c_str(), "rb");
    if (ksa_file[slot]) loadKSAHeader(slot);
  }
  if (!ksa_header[0]) {
    fprintf(stderr, "zibo-edit: cannot read the pictures in %s/gfx.ksa (use --data DIR)\n", data.c_str());
    closeArchives();
    return 1;
  }
  resetdefault_controls();
  zoom = 1;  // the 640 x 480 window
  start_media();
  std::string caption = "Zibo level editor" + (pack_title.empty() ? std::string() : " - " + pack_title);
  SDL_WM_SetCaption(caption.c_str(), "zibo-edit");
  SDL_ShowCursor(1);
  if (!load_error.empty()) plat_trace("cannot open %s", load_error.c_str());
  if (!pack_title.empty()) {
    say("PACK " + pack_title);
    plat_trace("pack %s", pack_title.c_str());
  }
  apply_tileset();
  if (load_error.empty()) request_verdict();
  initFPS();
  if (play_only) editor_play(0);
  while (!play_only) {
    changed = 0;
    if (handle_input() || quit_zibo) break;
    if (!load_error.empty()) {
      // nothing to solve
    } else if (changed) {
      request_verdict();
    } else {
      verdict_poll(&verdict);
    }
    trace_verdict();
    if (message_frames > 0) message_frames--;
    draw_frame();
    controlFPS();
  }
  int searching = verdict_shutdown();
  closeArchives();
  stop_media();
  plat_shutdown();
  int status = load_error.empty() ? 0 : 1;
  if (searching) {
    fflush(nullptr);
    _exit(status);
  }
  return status;
}
