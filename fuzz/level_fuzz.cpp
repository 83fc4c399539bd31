// A level file through the level loader, then a short scripted play of it: the bytes
// after the level's 3840 pick the moves (two bits each) and how long each is held.
#include <SDL/SDL.h>
#include <string.h>

#include <string>

#include "core/game.h"
#include "core/main.h"
#include "core/map_data.h"
#include "fuzz_common.h"
#include "platform/plat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_start_sdl(0);
  if (size > LEVEL_FILE_SIZE + 64) return 0;
  memset(Map, 0, sizeof Map);
  memset(&MapData, 0, sizeof MapData);
  if (convert_level(data, (int)size)) setup_map_data();
  Player = PlayerRecord{0, 3, 1, 0, 0, 0};
  curr_map = 1;
  maxmap = 48;
  classic_mode = cont = fin = end_game = quit_zibo = 0;
  static const char *const dirs[4] = {"up", "down", "left", "right"};
  // The first byte (0 for a bare level file) holds a direction before the start
  // sequence ends, as a player keeping a key down does.
  std::string script = "wait 2\nhold left\nwait 3\nkey return\nwait 20\nrelease left\n";
  for (size_t i = LEVEL_FILE_SIZE; i < size; i++) {
    const char *d = dirs[data[i] & 3];
    script += std::string("hold ") + d + "\nwait " + std::to_string(1 + (data[i] >> 2) % 12) + "\nrelease " + d + "\n";
  }
  script += "wait 30\n";
  char err[64];
  if (plat_load_script(script.c_str(), err, sizeof err) != 0) abort();
  engine();
  plat_reset();
  quit_zibo = 0;
  Uint8 *keys = SDL_GetKeyState(nullptr);
  memset(keys, 0, SDLK_LAST);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
  }
  return 0;
}
