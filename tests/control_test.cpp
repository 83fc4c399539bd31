// Input controls: pushed events and key state turned into control bits.
#include <gtest/gtest.h>
#include <string.h>

#include "core/main.h"
#include "platform/gfx.h"
#include "platform/plat.h"
#include "system/control.h"
#include "test_util.h"

namespace {

class ControlTest : public ::testing::Test {
 protected:
  // The event queue is drained of anything earlier tests pushed. The held-key array is zeroed
  // because get_controls reads held keys from it.
  void SetUp() override {
    start_dummy_video();
    resetdefault_controls();
    quit_zibo = 0;
    level_warp_activated = 0;
    zoom = 0;
    check_controls(nullptr, nullptr, 0, 0, nullptr);  // drain leftovers
    Uint8 *keys = SDL_GetKeyState(nullptr);
    memset(keys, 0, SDLK_LAST);
  }
  void TearDown() override {
    memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    quit_zibo = 0;
    zoom = 0;
  }
  static void key(int sym) {
    // Only the fields that check_controls reads are filled in. The event waits in the queue until
    // the next poll.
    SDL_Event ev = {};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = (SDLKey)sym;
    SDL_PushEvent(&ev);
  }
  static void joybutton(int b) {
    SDL_Event ev = {};
    ev.type = SDL_JOYBUTTONDOWN;
    ev.jbutton.button = (Uint8)b;
    SDL_PushEvent(&ev);
  }
  static void hat(int v) {
    SDL_Event ev = {};
    ev.type = SDL_JOYHATMOTION;
    ev.jhat.value = (Uint8)v;
    SDL_PushEvent(&ev);
  }
  static void axis(int a, int v) {
    SDL_Event ev = {};
    ev.type = SDL_JOYAXISMOTION;
    ev.jaxis.axis = (Uint8)a;
    ev.jaxis.value = (Sint16)v;
    SDL_PushEvent(&ev);
  }
  static void click(int x, int y) {
    SDL_Event ev = {};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.x = (Uint16)x;
    ev.button.y = (Uint16)y;
    SDL_PushEvent(&ev);
  }
  // With no output pointers, only the control bits come back.
  static uint32_t poll() { return check_controls(nullptr, nullptr, 0, 0, nullptr); }
};

TEST_F(ControlTest, KeysMapToBitsInSlotOrder) {
  key(SDLK_UP);
  key(SDLK_RETURN);
  key(SDLK_d);
  // Default bindings: the up arrow, return for action and d for pause. last_key keeps the most
  // recent key, bound or not.
  EXPECT_EQ(poll(), (uint32_t)(CTRL_UP | CTRL_ACTION | CTRL_PAUSE));
  EXPECT_EQ(last_key, SDLK_d);
  // A key bound to both action and pause reports action only.
  key_buttons[4] = SDLK_RETURN;
  key(SDLK_RETURN);
  EXPECT_EQ(poll(), (uint32_t)CTRL_ACTION);
  key(SDLK_q);  // unbound keys still set last_key
  EXPECT_EQ(poll(), 0u);
  EXPECT_EQ(last_key, SDLK_q);
}

TEST_F(ControlTest, JoystickButtonsAndAxes) {
  joybutton(3);
  EXPECT_EQ(poll(), (uint32_t)CTRL_PAUSE);
  EXPECT_EQ(last_button, 3);
  joybutton(7);  // a -1 slot never matches
  EXPECT_EQ(poll(), 0u);
  EXPECT_EQ(last_button, 7);
  // An axis must go past 31000 in size to count. Axis 0 is left and right, axis 1 is up and down,
  // and axis 2 is ignored even at full deflection.
  struct {
    int axis, value;
    uint32_t bits;
  } cases[] = {{0, 31000, 0},        {0, 31001, CTRL_RIGHT}, {0, -31000, 0}, {0, -31001, CTRL_LEFT},
               {1, -31001, CTRL_UP}, {1, 31001, CTRL_DOWN},  {2, 32767, 0},  {1, 0, 0}};
  for (auto c : cases) {
    axis(c.axis, c.value);
    EXPECT_EQ(poll(), c.bits) << c.axis << " " << c.value;
  }
}

TEST_F(ControlTest, HatRules) {
  // Up followed by centred in the same poll leaves nothing, while a diagonal hat sets both of its
  // bits.
  hat(SDL_HAT_UP);
  hat(SDL_HAT_CENTERED);
  EXPECT_EQ(poll(), 0u);
  hat(SDL_HAT_RIGHTUP);
  EXPECT_EQ(poll(), (uint32_t)(CTRL_UP | CTRL_RIGHT));
  hat(SDL_HAT_DOWN);
  key(SDLK_UP);
  hat(SDL_HAT_CENTERED);
  EXPECT_EQ(poll(), (uint32_t)CTRL_UP);  // centred clears only DOWN, which was set
  hat(SDL_HAT_RIGHT);
  // Here the hat set RIGHT and the key set LEFT. Centring removes RIGHT only.
  key(SDLK_LEFT);
  hat(SDL_HAT_CENTERED);
  EXPECT_EQ(poll(), (uint32_t)CTRL_LEFT);
}

// With an item pointer, y acts as the menu top (136) and 12 as the row height, giving 1-based
// rows. So 136 to 147 is row 1 and 148 is row 2. 232, exactly 96 below the top, is still row 9,
// while 135 and 233 give -1.
TEST_F(ControlTest, MenuFormRowsIncludeTheBottomEdge) {
  struct {
    int y, row;
  } cases[] = {{136, 1}, {147, 1}, {148, 2}, {232, 9}, {135, -1}, {233, -1}};
  for (auto c : cases) {
    int32_t x = 0, top = 136, item = 0;
    click(50, c.y);
    check_controls(&x, &top, 96, 12, &item);
    EXPECT_EQ(item, c.row) << c.y;
    EXPECT_EQ(top, 136);  // nothing written through y in the menu form
  }
}

// Without a click, x and y stay as they were. With several clicks, the last one wins. With zoom 2,
// the coordinates are halved, so 300,290 becomes 150,145.
TEST_F(ControlTest, PositionFormAndZoomHalving) {
  int32_t x = -1, y = -1;
  check_controls(&x, &y, 0, 0, nullptr);
  EXPECT_EQ(x, -1);
  click(300, 290);
  click(10, 20);  // a later click overwrites
  check_controls(&x, &y, 0, 0, nullptr);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  zoom = 2;
  click(300, 290);
  check_controls(&x, &y, 0, 0, nullptr);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 145);
}

// Two quit events give a single CTRL_QUIT and set quit_zibo to 1.
TEST_F(ControlTest, QuitRequests) {
  SDL_Event ev = {};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
  SDL_PushEvent(&ev);
  EXPECT_EQ(poll(), (uint32_t)CTRL_QUIT);
  EXPECT_EQ(quit_zibo, 1);
}

// Right and up held together cancel each other while action stays. The x key with either shift
// gives CTRL_WARP, but only once level_warp_activated is set.
TEST_F(ControlTest, HeldKeysDiagonalRuleAndWarp) {
  Uint8 *keys = SDL_GetKeyState(nullptr);
  keys[SDLK_RIGHT] = 1;
  keys[SDLK_RETURN] = 1;
  EXPECT_EQ(get_controls(), (uint32_t)(CTRL_RIGHT | CTRL_ACTION));
  keys[SDLK_UP] = 1;
  EXPECT_EQ(get_controls(), (uint32_t)CTRL_ACTION);  // diagonal: no direction at all
  memset(keys, 0, SDLK_LAST);
  keys[SDLK_x] = 1;
  keys[SDLK_LSHIFT] = 1;
  EXPECT_EQ(get_controls(), 0u);
  level_warp_activated = 1;
  EXPECT_EQ(get_controls(), (uint32_t)CTRL_WARP);
  keys[SDLK_LSHIFT] = 0;
  keys[SDLK_RSHIFT] = 1;
  EXPECT_EQ(get_controls(), (uint32_t)CTRL_WARP);
  keys[SDLK_RSHIFT] = 0;
  EXPECT_EQ(get_controls(), 0u);
}

// Slots outside 0 to SDLK_LAST-1 (here -1, a value past the end, and the largest int) must be
// skipped even with every key held. A pushed key at the last index matches none of them.
TEST_F(ControlTest, OutOfRangeKeySlotsNeverIndexTheKeyState) {
  key_buttons[0] = -1;
  key_buttons[1] = SDLK_LAST + 1000;
  key_buttons[2] = 0x7FFFFFFF;
  memset(SDL_GetKeyState(nullptr), 1, SDLK_LAST);
  EXPECT_EQ(get_controls() & (CTRL_UP | CTRL_DOWN), 0u);
  key(SDLK_LAST - 1);
  EXPECT_EQ(poll() & (CTRL_UP | CTRL_DOWN | CTRL_LEFT), 0u);
}

}  // namespace
