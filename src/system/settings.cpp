// Settings and controls screens. Neither saves anything: the configuration file is written
// at program exit.
#include "system/settings.h"

#include <stdio.h>

#include "core/fpshelper.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/scaling.h"
#include "screens/backing.h"
#include "screens/highscores.h"
#include "system/control.h"
#include "system/sound.h"

SettingsState settings_state;
int32_t controls_row = 1;
int32_t controls_capturing = 0;

namespace {

const int SETTINGS_ROWS = 8;
const int CONTROLS_ROWS = 7;
const int ROW_H = 12;
const int BAND_TOP = 136;
// The click bands cover exactly the drawn rows (y 136 to 231 and 136 to 219), so the leave
// row is clickable over its whole height and no empty row below BACK TO SETTINGS exists.
const int SETTINGS_BAND = SETTINGS_ROWS * ROW_H - 1;
const int CONTROLS_BAND = CONTROLS_ROWS * ROW_H - 1;

enum Row { R_MUSIC = 1, R_SFX, R_CONTROLS, R_MODE, R_FILTER, R_SOUNDCHECK, R_RESET, R_LEAVE };
enum Mode { UNSCALED, SCALED, SCALED_DOUBLE, SCALED_FULL, SCALED_FULL_DOUBLE };
// What each screen mode shows the player: the display's size, and whether it fills the screen.
const char *const mode_names[5] = {"320X240", "640X480", "1280X960", "FULL 640X480", "FULL 1280X960"};

SettingsState &st = settings_state;

int wrap_volume(int v) {
  if (v > 100) return 0;
  if (v < 0) return 100;
  return v;
}

void change_music_volume(int delta) {
  music_volume = wrap_volume(music_volume + delta);
  MP_VolumeMusic(music_volume);
}

void change_sound_volume(int delta) {
  sound_volume = wrap_volume(sound_volume + delta);
  apply_sound_volume();
  play_sfx(SFX_SELECT);
}

Mode current_mode(void) {
  // With zoom 0 the display is the plain one whatever the other two hold. No way into zoom
  // 0 leaves them set (the configuration file does not read the display back); should
  // one ever do so, the row still steps from the plain display instead of sticking.
  if (st.zoom == 0) return UNSCALED;
  if (st.full_screen) return st.double_scale ? SCALED_FULL_DOUBLE : SCALED_FULL;
  return st.double_scale ? SCALED_DOUBLE : SCALED;
}

// Enters a mode; new_zoom 0 keeps the filter (or picks SIMPLE when coming from unscaled).
void enter_mode(Mode m, int new_zoom) {
  if (m == UNSCALED) {
    st.zoom = st.full_screen = st.double_scale = 0;
    return;
  }
  if (new_zoom) st.zoom = new_zoom;
  st.full_screen = (m == SCALED_FULL || m == SCALED_FULL_DOUBLE);
  st.double_scale = (m == SCALED_DOUBLE || m == SCALED_FULL_DOUBLE);
}

// dir: 1 step forward, -1 step back, 0 the click step.
void step_mode(int dir) {
  st.changed = 1;
  switch (current_mode()) {
    case UNSCALED: enter_mode(dir < 0 ? SCALED_FULL_DOUBLE : SCALED, 1); break;
    case SCALED: enter_mode(dir > 0 ? SCALED_DOUBLE : dir < 0 ? UNSCALED : SCALED_FULL, 0); break;
    case SCALED_DOUBLE: enter_mode(dir > 0 ? SCALED_FULL : dir < 0 ? SCALED : SCALED_FULL_DOUBLE, 0); break;
    case SCALED_FULL:
      if (dir > 0)
        enter_mode(SCALED_FULL_DOUBLE, 0);
      else if (dir < 0)
        enter_mode(SCALED_DOUBLE, 1);
      else
        enter_mode(UNSCALED, 0);
      break;
    case SCALED_FULL_DOUBLE: enter_mode(dir < 0 ? SCALED_FULL : UNSCALED, 0); break;
  }
}

// Next (dir 1) or previous (dir -1) filter; at_once also switches the running display.
void step_filter(int dir, int at_once) {
  if (st.zoom == 0) return;
  st.zoom = (st.zoom - 1 + dir + 5) % 5 + 1;
  if (!at_once) {
    st.changed = 1;
  } else if (fscreen) {
    // Only an enlarged display takes the new filter now; an unscaled one gets it when
    // the changed screen mode is applied on leaving (a non-zero zoom without an enlarged
    // display would make clicks land at half their position).
    zoom = st.zoom;
  }
}

void step_soundcheck(int dir) {
  st.sound_index = (st.sound_index + dir + MUSIC_TITLE_COUNT) % MUSIC_TITLE_COUNT;
  play_music(st.sound_index, -1);
}

void read_display_copies(void) {
  st.full_screen = full_screen;
  st.zoom = zoom;
  st.double_scale = double_scale;
}

// Action key and a click on the selected row. Returns 1 to leave.
int row_action(int row) {
  switch (row) {
    // A player without a pointer reaches the controls screen and the two display rows
    // with the action button, as with every other row.
    case R_CONTROLS: controls(); break;
    case R_MODE: step_mode(0); break;
    case R_FILTER: step_filter(1, 0); break;
    case R_MUSIC: change_music_volume(10); break;
    case R_SFX: change_sound_volume(10); break;
    case R_SOUNDCHECK: step_soundcheck(1); break;
    case R_RESET:
      reset_todefault();
      read_display_copies();
      break;
    case R_LEAVE: return 1;
  }
  return 0;
}

void row_left_right(int row, int dir) {
  switch (row) {
    case R_MUSIC: change_music_volume(10 * dir); break;
    case R_SFX: change_sound_volume(10 * dir); break;
    case R_MODE: step_mode(dir); break;
    case R_FILTER: step_filter(dir, 1); break;
    case R_SOUNDCHECK: step_soundcheck(dir); break;
  }
}

void draw_settings(void) {
  drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
  put_text(screen, 96, 112, "SETTINGS");
  // the rows sit in a well across the panel, the selected one on a bar between the marks
  draw_well(6, BAND_TOP - 4, 308, SETTINGS_ROWS * ROW_H + 4);
  draw_row_bar(7, BAND_TOP - 2 + ROW_H * (st.row - 1), 306, ROW_H);
  for (int row = 1; row <= SETTINGS_ROWS; row++)
    put_text1(screen, 24, BAND_TOP + ROW_H * (row - 1), settings_row_text(row));
  // the menus' marker (the medium font's ".") on both sides of the row, centred on its
  // text and clear of the panel's rims
  put_text(screen, 7, BAND_TOP - 3 + ROW_H * (st.row - 1), ".");
  put_text(screen, 288, BAND_TOP - 3 + ROW_H * (st.row - 1), ".");
  GFX_Flip(screen);
  controlFPS();
}

void leave_settings(void) {
  if (st.changed) {
    zoom = st.zoom;
    full_screen = st.full_screen;
    double_scale = st.double_scale;
    if (!init_screen()) quit_zibo = 1;
  }
  play_music(MUS_MENU, -1);
}

// Binding slots of the six rows: up, down, left, right, pause, action.
const char *const control_labels[6] = {"    UP", "  DOWN", "  LEFT", " RIGHT", " PAUSE", "ACTION"};

void draw_controls(void) {
  drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
  put_text(screen, 96, 112, "CONTROLS");
  draw_well(6, BAND_TOP - 4, 308, CONTROLS_ROWS * ROW_H + 4);
  draw_row_bar(7, BAND_TOP - 2 + ROW_H * (controls_row - 1), 306, ROW_H);
  for (int i = 0; i < 6; i++) {
    put_text1(screen, 79, BAND_TOP + ROW_H * i, controls_row_text(i + 1));
  }
  put_text1(screen, 79, 208, "  BACK TO SETTINGS~");
  put_text(screen, 60, BAND_TOP - 3 + ROW_H * (controls_row - 1), ".");
  if (controls_capturing) {
    // the prompt's own plate, running off the bottom edge like the panel
    draw_well(4, 228, 312, 13);  // 4 pixels clear of the text on the left and above
    put_text1(screen, 8, 232, "PRESS KEY OR BUTTON FOR THIS CONTROL!~");
  }
  GFX_Flip(screen);
  controlFPS();
}

// The capture: the key (or else the button) pressed since the last frame. 1 when bound.
int take_binding(void) {
  int slot = controls_row - 1;
  if (slot < 0 || slot >= 6) return 0;
  if (last_key != -1) {
    key_buttons[slot] = last_key;
    return 1;
  }
  if (last_button != -1) {
    joy_buttons[slot] = last_button;
    return 1;
  }
  return 0;
}

}  // namespace

const char *controls_row_text(int row) {
  if (row < 1 || row > 6) {
    tmp_string[0] = 0;
    return tmp_string;
  }
  // The key by its name (cut to its column), then the joystick button by its number or a
  // dash when none is bound.
  char button[16] = "BTN -";
  if (joy_buttons[row - 1] >= 0) snprintf(button, sizeof button, "BTN %d", (int)joy_buttons[row - 1]);
  snprintf(tmp_string, sizeof tmp_string, "%s: %-12.12s %s~", control_labels[row - 1],
           plat_key_name(key_buttons[row - 1]), button);
  return tmp_string;
}

const char *settings_row_text(int row) {
  switch (row) {
    case R_MUSIC: snprintf(tmp_string, sizeof tmp_string, "MUSIC VOLUME:      %03d%%~", (int)music_volume); break;
    case R_SFX: snprintf(tmp_string, sizeof tmp_string, "SFX VOLUME:        %03d%%~", (int)sound_volume); break;
    case R_CONTROLS: snprintf(tmp_string, sizeof tmp_string, "SET CONTROLS~"); break;
    case R_MODE: snprintf(tmp_string, sizeof tmp_string, "SCREEN SETTINGS:   %s~", mode_names[current_mode()]); break;
    case R_FILTER: {
      // the plain 320 x 240 display has no filter to choose
      int z = (st.zoom >= 1 && st.zoom <= 5) ? st.zoom : 0;
      snprintf(tmp_string, sizeof tmp_string, "SCALING SETTINGS:  %s~", z ? zoom_modes[z] : "NONE");
      break;
    }
    case R_SOUNDCHECK: {
      int i = (st.sound_index >= 0 && st.sound_index < MUSIC_TITLE_COUNT) ? st.sound_index : 0;
      snprintf(tmp_string, sizeof tmp_string, "SOUNDCHECK:        %s~", mus_titles[i]);
      break;
    }
    case R_RESET: snprintf(tmp_string, sizeof tmp_string, "RESET TO DEFAULT~"); break;
    case R_LEAVE: snprintf(tmp_string, sizeof tmp_string, st.changed ? "APPLY AND EXIT~" : "EXIT TO MENU~"); break;
    default: tmp_string[0] = 0; break;
  }
  return tmp_string;
}

void reset_todefault(void) {
  music_volume = 100;
  sound_volume = 80;
  resetdefault_controls();
  full_screen = 0;
  zoom = 0;
  double_scale = 0;
  remove_highscores();
  if (!init_screen()) quit_zibo = 1;
}

void settings(void) {
  st.row = 1;
  st.changed = 0;
  st.sound_index = 0;
  read_display_copies();
  initFPS();
  plat_trace("screen settings");
  for (;;) {
    int32_t x = 24, y = BAND_TOP, item = -1;
    uint32_t bits = check_controls(&x, &y, SETTINGS_BAND, ROW_H, &item);
    int done = 0;
    if (item >= 1 && item <= SETTINGS_ROWS) {
      if (item == st.row)
        done |= row_action(item);
      else
        st.row = item;
    }
    // Input that arrived with a quit request is still obeyed; the screen leaves after it.
    if (bits & CTRL_UP) st.row = st.row == 1 ? SETTINGS_ROWS : st.row - 1;
    if (bits & CTRL_DOWN) st.row = st.row == SETTINGS_ROWS ? 1 : st.row + 1;
    if (bits & CTRL_LEFT) row_left_right(st.row, -1);
    if (bits & CTRL_RIGHT) row_left_right(st.row, 1);
    if (bits & CTRL_PAUSE) done = 1;
    if (bits & CTRL_ACTION) done |= row_action(st.row);
    if (quit_zibo) break;
    draw_settings();
    if (done) break;
  }
  leave_settings();
}

void controls(void) {
  controls_row = 1;
  controls_capturing = 0;
  initFPS();
  plat_trace("screen controls");
  for (;;) {
    int32_t x = 79, y = BAND_TOP, item = -1;
    uint32_t bits = check_controls(&x, &y, CONTROLS_BAND, ROW_H, &item);
    // Only the drawn rows can be selected; anything else a click reports is ignored.
    if (item < 1 || item > CONTROLS_ROWS) item = -1;
    int done = 0;
    if (controls_capturing && take_binding()) {
      controls_capturing = 0;
      if (item != -1) controls_row = item;
      // The press was the new binding: nothing else of this frame is obeyed.
      bits = 0;
      item = -1;
    }
    if (quit_zibo || (bits & CTRL_QUIT)) return;
    if (item != -1 && item != controls_row) controls_row = item;
    if (bits & CTRL_UP) controls_row = controls_row == 1 ? CONTROLS_ROWS : controls_row - 1;
    if (bits & CTRL_DOWN) controls_row = controls_row == CONTROLS_ROWS ? 1 : controls_row + 1;
    if (bits & CTRL_PAUSE) done = 1;
    if (bits & CTRL_ACTION) {
      if (controls_row == CONTROLS_ROWS) {
        done = 1;
      } else {
        last_key = -1;
        last_button = -1;
        controls_capturing = 1;
        plat_delay(100);
      }
    }
    draw_controls();
    if (done) return;
  }
}
