// Settings screen (volumes, screen mode, filter, sound check, reset) and controls screen.
#ifndef ZIBO_SETTINGS_H
#define ZIBO_SETTINGS_H

#include <stdint.h>

// The settings screen's state while it is open; set fresh at every opening.
struct SettingsState {
  int32_t row;                              // selected row 1 to 8
  int32_t full_screen, zoom, double_scale;  // display choices, applied when the screen is left
  int32_t changed;                          // 1 once the screen mode was touched: leaving applies it
  int32_t sound_index;                      // sound check: music 0 to 8
};
extern SettingsState settings_state;
extern int32_t controls_row;        // controls screen: selected row 1 to 7
extern int32_t controls_capturing;  // 1 while the controls screen waits for a key or button

// Runs the settings screen until it is left; always ends by starting music 0.
void settings(void);
// Runs the controls screen (key and button capture) until it is left.
void controls(void);
// Volumes, bindings and display back to their defaults; deletes the highscore file.
void reset_todefault(void);
// Text of settings row 1 to 8 as drawn for the current state (in tmp_string).
const char *settings_row_text(int row);
// Text of controls row 1 to 6: the control, its key's name and its joystick button (in tmp_string).
const char *controls_row_text(int row);

#endif
