// Program entry: start-up order, the outer game loop and the shutdown every way out takes.
#include "core/main.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/fpshelper.h"
#include "core/game.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/winksa.h"
#include "screens/highscores.h"
#include "screens/kestrowen.h"
#include "screens/menu.h"
#include "screens/opensourcescreen.h"
#include "screens/password.h"
#include "system/config.h"
#include "system/control.h"
#include "system/sound.h"

PlayerRecord Player;
int32_t curr_map = 1, maxmap = 48, classic_mode = 0, cont = 0, fin = 0, end_game = 0, quit_zibo = 0, got_highscore = 0;
char last_pw[5] = "AAAA";

namespace {

int debug_mode = 0;
int zoom_given = 0, zoom_argument = 0;  // -zoom on the command line and its value

void shutdown_all(void) {
  plat_trace("quit");
  write_highscores();
  dumpConfig();
  closeArchives();
  stop_media();
  GFX_Shutdown();
  plat_shutdown();
}

// Only the first argument is looked at, so the two options never combine.
void read_arguments(int argc, char **argv) {
  if (argc < 2) return;
  if (strcmp(argv[1], "-debug") == 0) debug_mode = 1;
  if (strcmp(argv[1], "-zoom") == 0 && argc > 2) {
    // The leading decimal number, clamped into int range; a value outside 0 to 5 is
    // left to init_screen.
    long v = strtol(argv[2], nullptr, 10);
    if (v > 2147483647L) v = 2147483647L;
    if (v < -2147483647L) v = -2147483647L;
    zoom = (int32_t)v;
    zoom_argument = zoom;
    zoom_given = 1;
  }
}

// Music for a level: one track per pair of levels, eight tracks in turn; one track for
// the whole classic set.
int level_track(void) {
  if (classic_mode) return MUS_CLASSIC_GAME;
  return MUS_GAME1 + ((curr_map - 1) / 2) % 8;
}

// One game of consecutive levels; returns when it is over or the program is to end.
void play_game(void) {
  Player.lives = Player.bonus_lives + 3;
  Player.score = 0;
  Player.bonus_lives = 0;
  Player.flawless = 1;
  end_game = 0;
  fin = 0;
  int playing_track = -1;
  for (;;) {
    if (debug_mode) {
      select_level();
      if (quit_zibo) return;
    }
    int track = level_track();
    if (track == playing_track) {
      resume_music();
    } else {
      play_music(track, -1);
      playing_track = track;
    }
    init_maps(curr_map, classic_mode);
    engine();
    if (quit_zibo) return;
    // Lives can end below 0 when a fall follows a "main menu" choice in the same frame;
    // that is a lost game all the same.
    if (Player.lives <= 0) break;
    if (cont == 2) cont = 0;
    if (fin == 1) break;
  }
  got_highscore = check_highscore(Player.score);
}

}  // namespace

void start_media(void) {
  init_zibo();
  init_sound();
  init_controls();
  fill_default_highscores();
}

void stop_media(void) {
  destroy_controls();
  freestuff();
}

int zibo_main(int argc, char **argv) {
  plat_init();
  getConfigFolder();
  resetdefault_controls();
  read_arguments(argc, argv);
  openArchives();
  // Without pictures or levels there is nothing to play: name the archive and stop
  // (usually the game was started from the wrong folder). Without sounds it plays silently.
  const int needed[2] = {0, 2};
  for (int slot : needed) {
    if (ksa_header[slot]) continue;
    printf("zibo: cannot read %s (start the game from the folder that holds data/)\n", ksa_path(slot));
    closeArchives();
    return 1;
  }
  read_level_set();
  if (!ksa_header[1]) printf("zibo: cannot read %s; playing without sound\n", ksa_path(1));
  loadConfig();
  // The configuration brings back the last screen mode; a -zoom given now wins over it.
  if (zoom_given) zoom = zoom_argument;
  start_media();
  // No display at all: leave at once, through the shutdown that saves.
  int status = 0;
  if (!screen) {
    quit_zibo = 1;
    status = 1;
  }
  read_highscores();
  if (!quit_zibo) start_screen();
  if (!quit_zibo) show_opensource();
  while (!quit_zibo) {
    play_music(classic_mode ? MUS_CLASSIC_MENU : MUS_MENU, -1);
    if (cont == 0) {
      curr_map = 1;
      menu();
      if (quit_zibo) break;
    }
    play_game();
  }
  shutdown_all();
  return status;
}

#ifndef ZIBO_NO_ENTRY
int main(int argc, char **argv) { return zibo_main(argc, argv); }
#endif
