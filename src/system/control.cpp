// Input controls.
#include "system/control.h"

#include <SDL/SDL.h>

#include "platform/gfx.h"
#include "platform/plat.h"

int32_t key_buttons[8];
int32_t joy_buttons[8];
int32_t DEFAULT_UP_BUTTON = -1, DEFAULT_DOWN_BUTTON = -1, DEFAULT_LEFT_BUTTON = -1, DEFAULT_RIGHT_BUTTON = -1;
int32_t DEFAULT_PAUSE_BUTTON = 3, DEFAULT_ACTION_BUTTON = 0;
int32_t last_key = -1;
int32_t last_button = -1;
SDL_Joystick *joystick = nullptr;
SDL_Event event;

namespace {

// Slot order in which a press is matched, and the bit each slot reports.
const int press_slots[6] = {0, 1, 2, 3, 5, 4};
// Indexed by slot, not by match order, so slot 4 reports CTRL_PAUSE and slot 5 reports
// CTRL_ACTION.
const uint32_t slot_bits[6] = {CTRL_UP, CTRL_DOWN, CTRL_LEFT, CTRL_RIGHT, CTRL_PAUSE, CTRL_ACTION};

// Returns the bit of the first slot in press_slots bound to value, or 0 when none is; when one
// value is bound to both pause and action, action wins.
uint32_t match_slot(const int32_t *table, int32_t value) {
  for (int slot : press_slots)
    if (table[slot] == value) return slot_bits[slot];
  return 0;
}

// A pressed hat direction sets its bit and clears the opposite one, so bits from earlier events of
// the same poll are replaced rather than ORed.
uint32_t hat_event(uint32_t bits, int value) {
  if (value & SDL_HAT_UP)
    bits = (bits & ~CTRL_DOWN) | CTRL_UP;
  else if (value & SDL_HAT_DOWN)
    bits = (bits & ~CTRL_UP) | CTRL_DOWN;
  if (value & SDL_HAT_LEFT)
    bits = (bits & ~CTRL_RIGHT) | CTRL_LEFT;
  else if (value & SDL_HAT_RIGHT)
    bits = (bits & ~CTRL_LEFT) | CTRL_RIGHT;
  else if (value == SDL_HAT_CENTERED) {
    // Centring clears one bit of each pair: down if set, else up; right if set, else left. E.g.
    // UP|LEFT then centred gives 0, even when a key press of this poll set those bits.
    bits &= (bits & CTRL_DOWN) ? ~CTRL_DOWN : ~CTRL_UP;
    bits &= (bits & CTRL_RIGHT) ? ~CTRL_RIGHT : ~CTRL_LEFT;
  }
  return bits;
}

uint32_t axis_event(int axis, int value) {
  // Only a push beyond 31000 either way counts; a return to the centre adds nothing and clears
  // nothing.
  if (axis == 1) return value < -31000 ? CTRL_UP : value > 31000 ? CTRL_DOWN : 0;
  if (axis == 0) return value > 31000 ? CTRL_RIGHT : value < -31000 ? CTRL_LEFT : 0;
  return 0;
}

}  // namespace

void resetdefault_controls(void) {
  key_buttons[0] = SDLK_UP;
  key_buttons[1] = SDLK_DOWN;
  key_buttons[2] = SDLK_LEFT;
  key_buttons[3] = SDLK_RIGHT;
  key_buttons[4] = SDLK_d;
  key_buttons[5] = SDLK_RETURN;
  joy_buttons[0] = DEFAULT_UP_BUTTON;
  joy_buttons[1] = DEFAULT_DOWN_BUTTON;
  joy_buttons[2] = DEFAULT_LEFT_BUTTON;
  joy_buttons[3] = DEFAULT_RIGHT_BUTTON;
  joy_buttons[4] = DEFAULT_PAUSE_BUTTON;
  joy_buttons[5] = DEFAULT_ACTION_BUTTON;
}

void init_controls(void) { joystick = plat_joystick_open(); }

void destroy_controls(void) {
  plat_joystick_close(joystick);
  joystick = nullptr;
}

uint32_t check_controls(int32_t *x, int32_t *y, int32_t span, int32_t item_h, int32_t *item) {
  uint32_t bits = 0;
  // The band top is read only when both x and y are given; the menu form never writes *x or *y.
  int32_t top = x && y ? *y : 0;
  if (item) *item = -1;
  plat_poll_begin();
  while (plat_poll_event(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
        last_key = event.key.keysym.sym;
        bits |= match_slot(key_buttons, last_key);
        break;
      case SDL_JOYBUTTONDOWN:
        last_button = event.jbutton.button;
        bits |= match_slot(joy_buttons, last_button);
        break;
      case SDL_JOYAXISMOTION: bits |= axis_event(event.jaxis.axis, event.jaxis.value); break;
      case SDL_JOYHATMOTION: bits = hat_event(bits, event.jhat.value); break;
      case SDL_MOUSEBUTTONDOWN: {
        int32_t mx = event.button.x, my = event.button.y;
        if (zoom) {
          mx /= 2;
          my /= 2;
        }
        if (item && x && y) {
          // E.g. top 136, item_h 12, span 95: y 150 gives (150-136)/12+1 = 2, y 231 gives row 8,
          // and y 232 sets nothing; a later click in the same poll overwrites an earlier one.
          if (item_h > 0 && my >= top && my <= top + span) *item = (my - top) / item_h + 1;
        } else if (x && y) {
          *x = mx;
          *y = my;
        }
        break;
      }
      case SDL_QUIT:
        quit_zibo = 1;
        bits |= CTRL_QUIT;
        break;
      default: break;
    }
  }
  return bits;
}

uint32_t get_controls(void) {
  uint32_t bits = 0;
  for (int slot = 0; slot < 6; slot++)
    if (plat_key_held(key_buttons[slot])) bits |= slot_bits[slot];
  // The warp bit needs the warp word entered first, then X held with either shift key.
  if (level_warp_activated && plat_key_held(SDLK_x) && (plat_key_held(SDLK_LSHIFT) || plat_key_held(SDLK_RSHIFT)))
    bits |= CTRL_WARP;
  if (joystick) {
    static const int hat_masks[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
    int hat = plat_joystick_hat(joystick);
    for (int slot = 0; slot < 4; slot++)
      if ((hat & hat_masks[slot]) || plat_joystick_button(joystick, joy_buttons[slot])) bits |= slot_bits[slot];
    if (plat_joystick_button(joystick, joy_buttons[5])) bits |= CTRL_ACTION;
    if (plat_joystick_button(joystick, joy_buttons[4])) bits |= CTRL_PAUSE;
  }
  bool vertical = bits & (CTRL_UP | CTRL_DOWN);
  bool horizontal = bits & (CTRL_LEFT | CTRL_RIGHT);
  // Any vertical plus any horizontal direction drops all four, e.g. UP|RIGHT|ACTION becomes
  // ACTION; action, pause and warp are kept.
  if (vertical && horizontal) bits &= ~(uint32_t)(CTRL_UP | CTRL_DOWN | CTRL_LEFT | CTRL_RIGHT);
  return bits;
}
