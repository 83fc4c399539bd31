// Program entry: start-up order, the outer game loop and the shutdown every way out takes.
#include "core/main.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/fpshelper.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/winksa.h"
#include "system/control.h"

PlayerRecord Player;
int32_t curr_map = 1, maxmap = 48, classic_mode = 0, cont = 0, fin = 0, end_game = 0, quit_zibo = 0, got_highscore = 0;
char last_pw[5] = "AAAA";

namespace {

void shutdown_all(void) {
  plat_trace("quit");
  closeArchives();
  freestuff();
  GFX_Shutdown();
  plat_shutdown();
}

}  // namespace

int zibo_main(int argc, char **argv) {
  plat_init();
  resetdefault_controls();
  if (argc > 2 && strcmp(argv[1], "-zoom") == 0) zoom = atoi(argv[2]);
  openArchives();
  if (!ksa_header[0]) {
    // Started from the wrong folder: say so instead of running blind.
    printf("zibo: cannot read %s (start the game from the folder that holds data/)\n", ksa_path(0));
    closeArchives();
    return 1;
  }
  init_zibo();
  while (!quit_zibo) {
    check_controls(nullptr, nullptr, 0, 0, nullptr);
    drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
    GFX_Flip(screen);
    controlFPS();
  }
  shutdown_all();
  return 0;
}

#ifndef ZIBO_NO_ENTRY
int main(int argc, char **argv) { return zibo_main(argc, argv); }
#endif
