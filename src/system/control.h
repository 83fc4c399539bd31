// Input controls: keys, joystick and pointer clicks turned into control bits.
#ifndef ZIBO_CONTROL_H
#define ZIBO_CONTROL_H

#include <stdint.h>

// SDL's own types, declared here so that users of the controls need no SDL header.
typedef struct _SDL_Joystick SDL_Joystick;  // NOLINT(bugprone-reserved-identifier): SDL's own tag
typedef union SDL_Event SDL_Event;

#define CTRL_UP 0x01
#define CTRL_DOWN 0x02
#define CTRL_LEFT 0x04
#define CTRL_RIGHT 0x08
#define CTRL_ACTION 0x10
#define CTRL_PAUSE 0x40
#define CTRL_QUIT 0x80
#define CTRL_WARP 0x200

// Binding slots: 0 up, 1 down, 2 left, 3 right, 4 pause, 5 action, 6 and 7 spare.
extern int32_t key_buttons[8];  // key symbol per slot
extern int32_t joy_buttons[8];  // joystick button per slot, -1 for none
extern int32_t DEFAULT_UP_BUTTON, DEFAULT_DOWN_BUTTON, DEFAULT_LEFT_BUTTON, DEFAULT_RIGHT_BUTTON;
extern int32_t DEFAULT_PAUSE_BUTTON, DEFAULT_ACTION_BUTTON;
extern int32_t last_key;     // key symbol of the last key press seen, -1 at start
extern int32_t last_button;  // last joystick button pressed, -1 at start
extern SDL_Joystick *joystick;
extern SDL_Event event;
extern int32_t quit_zibo;             // 1 when the program is to end
extern int32_t level_warp_activated;  // non-zero once the level-warp word was entered

// Writes the default keys and buttons into slots 0 to 5.
void resetdefault_controls(void);
// Starts SDL's joystick subsystem and opens joystick 0 if there is one.
void init_controls(void);
// Closes the joystick if open.
void destroy_controls(void);
// Drains the events since the last poll and returns the presses. Forms: no pointers;
// position form (x, y: a click's screen position); menu form (x, y, item: *y is the band
// top, a click within span stores its 1-based row of item_h pixels in *item, else -1).
uint32_t check_controls(int32_t *x, int32_t *y, int32_t span, int32_t item_h, int32_t *item);
// The controls held now (as of the last poll), with the warp chord and the diagonal rule.
uint32_t get_controls(void);

#endif
