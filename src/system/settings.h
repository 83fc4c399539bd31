// Settings screen (volumes, screen mode, filter, sound check, reset) and controls screen.
#ifndef ZIBO_SETTINGS_H
#define ZIBO_SETTINGS_H

// Runs the settings screen until it is left; always ends by starting music 0.
void settings(void);
// Runs the controls screen (key and button capture) until it is left.
void controls(void);
// Volumes, bindings and display back to their defaults; deletes the highscore file.
void reset_todefault(void);

#endif
