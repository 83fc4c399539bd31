// Password entry (with the special words) and the debug level chooser.
#ifndef ZIBO_PASSWORD_H
#define ZIBO_PASSWORD_H

#include <stdint.h>

extern int32_t level_warp_activated;  // 1 once the level-warp word was entered; never cleared

// One password attempt: clears the cheat fields of Player, lets the player spell a word,
// applies its effect, shows the verdict for a second and returns (or returns on quit).
void enter_pw(void);
// Level chooser of the -debug run: UP/DOWN pick a level, ACTION takes it into curr_map.
void select_level(void);

#endif
