// Pause menu: the level's password and one RESUME / RESTART / MAIN MENU line.
#include "screens/pause.h"

#include <stdint.h>
#include <stdio.h>

#include "core/fpshelper.h"
#include "core/main.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "screens/backing.h"
#include "system/control.h"

namespace {

const char *const pause_labels[3] = {"RESUME~", "RESTART~", "MAIN MENU~"};

// LEFT: RESTART is skipped while restarting is not on offer (one life or less).
int step_back(int sel) {
  if (sel == 1) return 3;
  if (sel == 3) return Player.lives <= 1 ? 1 : 2;
  return 1;
}

int step_forward(int sel) {
  if (sel == 1) return Player.lives <= 1 ? 3 : 2;
  if (sel == 2) return 3;
  return 1;
}

void draw_pause(int sel) {
  plat_fill(screen, 0);
  drawPic(screen, 0, 0, 320, 240, paused, 0, 0, 320, 240);
  if (curr_map >= 2 && curr_map <= PW_COUNT) {
    draw_password_plate();
    put_text1(screen, 5, 8, "PASSWORD:~");
    snprintf(tmp_string, sizeof tmp_string, "%s~", pw[curr_map - 1]);
    put_text1(screen, 5, 20, tmp_string);
  }
  put_text(screen, 2, 204, "MENU~");
  put_text1(screen, 2, 224, pause_labels[sel - 1]);
  // every choice in the small font beside the menu, the chosen one lit
  draw_option_list(124, 190, 80, pause_labels, 3, sel);
}

}  // namespace

int pause_menu(void) {
  int sel = 1;
  initFPS();
  plat_trace("screen pause");
  for (;;) {
    int32_t ox = 12, oy = 192, row = -1;
    uint32_t bits = check_controls(&ox, &oy, 36, 12, &row);
    bool activate = false;
    if (row >= 1 && row <= 3) {
      activate = row == sel;
      sel = row;
    }
    if (bits & CTRL_QUIT) {
      quit_zibo = 1;
      activate = true;
    }
    if (bits & CTRL_LEFT) sel = step_back(sel);
    if (bits & CTRL_RIGHT) sel = step_forward(sel);
    if (bits & (CTRL_ACTION | CTRL_PAUSE)) activate = true;
    if (!quit_zibo) {
      draw_pause(sel);
      GFX_Flip(screen);
      controlFPS();
    }
    if (quit_zibo || activate) {
      plat_trace("pause %d", sel);
      return sel;
    }
  }
}
