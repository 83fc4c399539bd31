// Shared set-up for the game-core tests: tiny levels drawn as text, a scripted run on the
// virtual clock, and a per-frame driver that holds keys, presses buttons and clicks.
#ifndef ZIBO_GAME_HARNESS_H
#define ZIBO_GAME_HARNESS_H

#include <SDL/SDL.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/main.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/plat.h"
#include "system/control.h"
#include "system/sound.h"
#include "test_util.h"

namespace gh {

// The trace of the current test: effects played are read back from it.
inline const std::string &trace_path(void) {
  static const std::string path = make_temp_dir(false) + "/trace.txt";
  return path;
}

// Called at the start of every input poll with the poll number (1 = level start sequence).
inline std::function<void(uint32_t)> &driver() {
  static std::function<void(uint32_t)> d;
  return d;
}
inline void hook(void) {
  if (driver()) driver()(plat_frame());
}

inline int pause_result = 1;
inline int pause_calls = 0;
inline int stub_pause(void) {
  pause_calls++;
  return pause_result;
}

// Fresh game state: an empty grid, a 3-life player on level 1, the pause menu stubbed.
inline void reset_state(void) {
  start_dummy_video();
  memset(Map, 0, sizeof Map);
  memset(&MapData, 0, sizeof MapData);
  Player = PlayerRecord{0, 3, 1, 0, 0, 0};
  curr_map = 1;
  maxmap = 48;
  classic_mode = cont = fin = end_game = quit_zibo = 0;
  level_warp_activated = 0;
  memcpy(last_pw, "AAAA", 5);
  plat_trace_to(trace_path().c_str());
  pause_result = 1;
  pause_calls = 0;
  engine_pause = stub_pause;
  resetdefault_controls();
  int n = 0;
  Uint8 *keys = SDL_GetKeyState(&n);
  memset(keys, 0, n);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
  }
  driver() = nullptr;
}

// Picture and flags of a grid character: '.' empty, '1' single, '2' double, '#' solid,
// '|' vertical, '-' horizontal, '^' 'v' '<' '>' arrows, 'T' teleporter, 'S' start.
inline void put_char(int x, int y, char c) {
  static const char chars[] = "12#|-^v<>T";
  MapCell &m = Map[y][x];
  m = MapCell{};
  if (c == 'S') {
    m.start = 1;
    m.pic_x = 3;
    m.pic_y = 1;
    return;
  }
  const char *p = c ? strchr(chars, c) : nullptr;
  if (!p) return;
  int i = (int)(p - chars);
  m.pic_x = i % 5 + 1;
  m.pic_y = i / 5 + 1;
  m.teleport = c == 'T';
}

// Draws rows from cell (1, 1) on and derives types and MapData as the level loader does.
inline void build(const std::vector<std::string> &rows) {
  memset(Map, 0, sizeof Map);
  for (size_t y = 0; y < rows.size() && y < MAP_H; y++)
    for (size_t x = 0; x < rows[y].size() && x < MAP_W; x++) put_char((int)x + 1, (int)y + 1, rows[y][x]);
  setup_map_data();
}

// Holds exactly the direction keys in bits (and shift + x for the warp chord).
inline void hold(uint32_t bits) {
  Uint8 *keys = SDL_GetKeyState(nullptr);
  keys[SDLK_UP] = (bits & CTRL_UP) != 0;
  keys[SDLK_DOWN] = (bits & CTRL_DOWN) != 0;
  keys[SDLK_LEFT] = (bits & CTRL_LEFT) != 0;
  keys[SDLK_RIGHT] = (bits & CTRL_RIGHT) != 0;
  keys[SDLK_LSHIFT] = keys[SDLK_x] = (bits & CTRL_WARP) != 0;
}

inline void press(int sym) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = (SDLKey)sym;
  SDL_PushEvent(&ev);
}

inline void click(int x, int y) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = SDL_PRESSED;
  ev.button.x = (Uint16)x;
  ev.button.y = (Uint16)y;
  SDL_PushEvent(&ev);
}

inline void quit(void) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
}

// Starts script mode (virtual clock, no scripted input of its own) with d as the driver.
inline void begin(std::function<void(uint32_t)> d) {
  char err[64];
  plat_load_script("wait 100000000", err, sizeof err);
  driver() = d;
  plat_set_frame_hook(hook);
}

inline void end(void) {
  hold(0);
  driver() = nullptr;
  plat_reset();
}

inline uint32_t dir_bit(char m) {
  switch (m) {
    case 'U': return CTRL_UP;
    case 'D': return CTRL_DOWN;
    case 'L': return CTRL_LEFT;
    case 'R': return CTRL_RIGHT;
  }
  return 0;
}

// Effects played since the last reset_state, from the trace.
struct Played {
  int idx;
  uint32_t frame;
};
inline std::vector<Played> played(void) {
  std::vector<Played> out;
  for (const TraceLine &l : read_trace(trace_path()))
    if (l.text.compare(0, 4, "sfx ") == 0) out.push_back({atoi(l.text.c_str() + 4), (uint32_t)l.frame});
  return out;
}

// Outcome of one engine call driven by moves.
struct Outcome {
  int seq = 0;         // outcome sequence reached: SEQ_TIMEUP, SEQ_FALL, SEQ_WON, 0 none
  uint32_t polls = 0;  // poll at which it showed
  uint32_t last = 0;   // input polls made in all
};

// Plays the loaded grid: confirms the level start, then asks for each move of `moves`
// (U, D, L, R) as soon as the robot stands still; once they are done, stands still until
// the attempt ends. The first outcome sequence is left with a quit.
inline Outcome play(const std::string &moves, std::function<void(uint32_t)> extra = nullptr) {
  Outcome out;
  size_t next = 0;
  begin([&](uint32_t poll) {
    hold(0);
    if (poll == 1) {
      press(SDLK_RETURN);
      return;
    }
    if (dir == 5) {
      if (!out.seq) out.polls = poll;
      quit();
      return;
    }
    if (engine_state.move < 0 && next < moves.size()) hold(dir_bit(moves[next++]));
    if (extra) extra(poll);
  });
  engine();
  out.last = plat_frame();
  end();
  // The outcome's own effect tells which sequence was showing when the quit came.
  for (const Played &p : played()) {
    if (p.idx == SFX_EXPLODE2) out.seq = SEQ_FALL;
    if (p.idx == SFX_LEVEL_DIE) out.seq = SEQ_TIMEUP;
    if (p.idx == SFX_LEVEL_WIN) out.seq = SEQ_WON;
  }
  return out;
}

// Number of times effect idx was played, and the poll of its n-th play (0 when missing).
inline int sfx_count(int idx) {
  int n = 0;
  for (const Played &p : played()) n += p.idx == idx;
  return n;
}
inline uint32_t sfx_poll(int idx, int nth) {
  for (const Played &p : played())
    if (p.idx == idx && nth-- == 0) return p.frame;
  return 0;
}

}  // namespace gh

#endif
