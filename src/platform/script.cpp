// Input scripts: the command language of headless runs and its frame-by-frame player.
#include "platform/script.h"

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/plat.h"

namespace {

// parse_line builds commands with these ops and run_command performs them, one poll at a time.
enum ScriptOp { OP_WAIT, OP_KEY, OP_HOLD, OP_RELEASE, OP_CLICK, OP_BUTTON, OP_HAT, OP_AXIS, OP_QUIT, OP_SHOT };

// a and b hold the operands: frames for wait, a key symbol, a button, a hat value, click x and y,
// or axis number and value. file is used only by shot.
struct ScriptCmd {
  int op;
  int a, b;
  std::string file;
};

struct KeyName {
  const char *name;
  int sym;
};

// SDL 1.2's own spelling of the keys a script may name (checked against SDL_GetKeyName in tests).
const KeyName key_names[] = {
    {"backspace", SDLK_BACKSPACE},
    {"tab", SDLK_TAB},
    {"clear", SDLK_CLEAR},
    {"return", SDLK_RETURN},
    {"pause", SDLK_PAUSE},
    {"escape", SDLK_ESCAPE},
    {"space", SDLK_SPACE},
    {"delete", SDLK_DELETE},
    {"[0]", SDLK_KP0},
    {"[1]", SDLK_KP1},
    {"[2]", SDLK_KP2},
    {"[3]", SDLK_KP3},
    {"[4]", SDLK_KP4},
    {"[5]", SDLK_KP5},
    {"[6]", SDLK_KP6},
    {"[7]", SDLK_KP7},
    {"[8]", SDLK_KP8},
    {"[9]", SDLK_KP9},
    {"[.]", SDLK_KP_PERIOD},
    {"[/]", SDLK_KP_DIVIDE},
    {"[*]", SDLK_KP_MULTIPLY},
    {"[-]", SDLK_KP_MINUS},
    {"[+]", SDLK_KP_PLUS},
    {"enter", SDLK_KP_ENTER},
    {"equals", SDLK_KP_EQUALS},
    {"up", SDLK_UP},
    {"down", SDLK_DOWN},
    {"right", SDLK_RIGHT},
    {"left", SDLK_LEFT},
    {"insert", SDLK_INSERT},
    {"home", SDLK_HOME},
    {"end", SDLK_END},
    {"page up", SDLK_PAGEUP},
    {"page down", SDLK_PAGEDOWN},
    {"f1", SDLK_F1},
    {"f2", SDLK_F2},
    {"f3", SDLK_F3},
    {"f4", SDLK_F4},
    {"f5", SDLK_F5},
    {"f6", SDLK_F6},
    {"f7", SDLK_F7},
    {"f8", SDLK_F8},
    {"f9", SDLK_F9},
    {"f10", SDLK_F10},
    {"f11", SDLK_F11},
    {"f12", SDLK_F12},
    {"numlock", SDLK_NUMLOCK},
    {"caps lock", SDLK_CAPSLOCK},
    {"scroll lock", SDLK_SCROLLOCK},
    {"right shift", SDLK_RSHIFT},
    {"left shift", SDLK_LSHIFT},
    {"right ctrl", SDLK_RCTRL},
    {"left ctrl", SDLK_LCTRL},
    {"right alt", SDLK_RALT},
    {"left alt", SDLK_LALT},
    {"right meta", SDLK_RMETA},
    {"left meta", SDLK_LMETA},
    {"left super", SDLK_LSUPER},
    {"right super", SDLK_RSUPER},
    {"alt gr", SDLK_MODE},
    {"compose", SDLK_COMPOSE},
    {"help", SDLK_HELP},
    {"print screen", SDLK_PRINT},
    {"sys req", SDLK_SYSREQ},
    {"break", SDLK_BREAK},
    {"menu", SDLK_MENU},
    {"power", SDLK_POWER},
    {"euro", SDLK_EURO},
    {"undo", SDLK_UNDO},
};

struct HatName {
  const char *name;
  int value;
};

// The hat position must match one of these names exactly, with nothing else after it.
const HatName hat_names[] = {
    {"up", SDL_HAT_UP},
    {"down", SDL_HAT_DOWN},
    {"left", SDL_HAT_LEFT},
    {"right", SDL_HAT_RIGHT},
    {"upright", SDL_HAT_RIGHTUP},
    {"upleft", SDL_HAT_LEFTUP},
    {"downright", SDL_HAT_RIGHTDOWN},
    {"downleft", SDL_HAT_LEFTDOWN},
    {"centered", SDL_HAT_CENTERED},
};

// The parsed commands in order. script_pos is the index of the next command to run.
std::vector<ScriptCmd> script;
size_t script_pos = 0;
// Polls still to skip before the next command runs.
int wait_left = 0;
// Counts polls after the script has run out; script_step resends quit when this count is a
// multiple of 30.
int quit_sent = 0;
int key_up_pending = -1;     // key of a `key` command, released before the next poll
int button_up_pending = -1;  // button of a `button` command, released likewise
// File named by the last shot command. plat_present writes the next finished frame there, then
// clears this name.
std::string shot_pending;

// The whole string must be a decimal number. For example, "" and "12x" are refused, and values
// beyond the int range are refused too.
int parse_int(const char *s, int *out) {
  char *end = nullptr;
  long v = strtol(s, &end, 10);
  if (end == s || *end != '\0' || v < -2147483647L || v > 2147483647L) return 0;
  *out = (int)v;
  return 1;
}

// Splits "word rest" into the command word and the rest (trimmed).
void split_word(const std::string &line, std::string *word, std::string *rest) {
  // Splits only at the first space. Leading spaces of the rest are dropped here, and trailing ones
  // were already stripped by script_parse.
  size_t sp = line.find(' ');
  *word = line.substr(0, sp);
  *rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  while (!rest->empty() && (*rest)[0] == ' ') rest->erase(0, 1);
}

// Parses one non-empty script line; returns an error text or null.
const char *parse_line(const std::string &line, ScriptCmd *cmd) {
  std::string word, rest;
  split_word(line, &word, &rest);
  // Cleared so that commands with one operand or none leave 0 in their unused operands.
  cmd->a = cmd->b = 0;
  if (word == "wait") {
    cmd->op = OP_WAIT;
    // "wait 0" is accepted. It sets wait_left to 0, so the commands after it still run in the same
    // poll.
    if (!parse_int(rest.c_str(), &cmd->a) || cmd->a < 0) return "wait needs a frame count";
  } else if (word == "key" || word == "hold" || word == "release") {
    cmd->op = word == "key" ? OP_KEY : word == "hold" ? OP_HOLD : OP_RELEASE;
    // The whole rest of the line is the name, because SDL's names contain spaces ("left shift").
    cmd->a = plat_key_from_name(rest.c_str());
    if (cmd->a < 0) return "unknown key name";
  } else if (word == "click") {
    cmd->op = OP_CLICK;
    std::string xs, ys;
    split_word(rest, &xs, &ys);
    if (!parse_int(xs.c_str(), &cmd->a) || !parse_int(ys.c_str(), &cmd->b) || cmd->a < 0 || cmd->b < 0 ||
        cmd->a > 65535 || cmd->b > 65535)
      return "click needs two positions from 0 to 65535";
  } else if (word == "button") {
    cmd->op = OP_BUTTON;
    if (!parse_int(rest.c_str(), &cmd->a) || cmd->a < 0 || cmd->a > 255) return "button needs a number from 0 to 255";
  } else if (word == "hat") {
    cmd->op = OP_HAT;
    // -1 marks "not found". Every real hat value is 0 or more, and centered is 0.
    cmd->a = -1;
    for (const HatName &h : hat_names)
      if (rest == h.name) cmd->a = h.value;
    if (cmd->a < 0) return "unknown hat position";
  } else if (word == "axis") {
    cmd->op = OP_AXIS;
    std::string as, vs;
    split_word(rest, &as, &vs);
    if (!parse_int(as.c_str(), &cmd->a) || !parse_int(vs.c_str(), &cmd->b) || cmd->a < 0 || cmd->a > 255 ||
        cmd->b < -32768 || cmd->b > 32767)
      return "axis needs an axis number and a value from -32768 to 32767";
  } else if (word == "quit") {
    cmd->op = OP_QUIT;
    if (!rest.empty()) return "quit takes nothing";
  } else if (word == "shot") {
    cmd->op = OP_SHOT;
    if (rest.empty()) return "shot needs a file name";
    cmd->file = rest;
  } else {
    return "unknown command";
  }
  return nullptr;
}

// Like a real keyboard event, it carries the modifiers held when it happened.
void push_key(int sym, int down) {
  // Writes SDL's key state array directly so plat_key_held sees scripted keys. The modifiers are
  // gathered after the change, so pressing left shift itself carries KMOD_LSHIFT.
  Uint8 *held = SDL_GetKeyState(nullptr);
  held[sym] = down ? 1 : 0;
  int mod = 0;
  if (held[SDLK_LSHIFT]) mod |= KMOD_LSHIFT;
  if (held[SDLK_RSHIFT]) mod |= KMOD_RSHIFT;
  if (held[SDLK_LCTRL]) mod |= KMOD_LCTRL;
  if (held[SDLK_RCTRL]) mod |= KMOD_RCTRL;
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = (SDLKey)sym;
  ev.key.keysym.mod = (SDLMod)mod;
  SDL_PushEvent(&ev);
}

void push_button(int button, int down) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  ev.jbutton.button = (Uint8)button;
  ev.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&ev);
}

void push_quit(void) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
}

// The event is zeroed, so fields a command does not set are 0 (joystick index, hat number, and so
// on).
void run_command(const ScriptCmd &c) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  switch (c.op) {
    case OP_WAIT: wait_left = c.a; break;
    case OP_KEY:
      push_key(c.a, 1);
      // The key is released at the start of the next script_step, so it counts as held for exactly
      // one poll. Buttons work the same way.
      key_up_pending = c.a;
      break;
    case OP_HOLD: push_key(c.a, 1); break;
    case OP_RELEASE: push_key(c.a, 0); break;
    case OP_CLICK:
      ev.type = SDL_MOUSEBUTTONDOWN;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = SDL_PRESSED;
      ev.button.x = (Uint16)c.a;
      ev.button.y = (Uint16)c.b;
      SDL_PushEvent(&ev);
      break;
    case OP_BUTTON:
      push_button(c.a, 1);
      button_up_pending = c.a;
      break;
    case OP_HAT:
      ev.type = SDL_JOYHATMOTION;
      ev.jhat.value = (Uint8)c.a;
      SDL_PushEvent(&ev);
      break;
    case OP_AXIS:
      ev.type = SDL_JOYAXISMOTION;
      ev.jaxis.axis = (Uint8)c.a;
      ev.jaxis.value = (Sint16)c.b;
      SDL_PushEvent(&ev);
      break;
    case OP_QUIT: push_quit(); break;
    case OP_SHOT: shot_pending = c.file; break;
  }
}

}  // namespace

// A single printable character names itself. For example, "a" gives 97. Upper-case letters give -1
// because SDL spells keys in lower case. Space (32) must be written "space".
int plat_key_from_name(const char *name) {
  if (!name) return -1;
  size_t len = strlen(name);
  // Printable single characters are their own key names (letters in lower case).
  if (len == 1 && name[0] > 32 && name[0] < 127 && !(name[0] >= 'A' && name[0] <= 'Z')) return name[0];
  for (const KeyName &k : key_names)
    if (strcmp(k.name, name) == 0) return k.sym;
  return -1;
}

int script_parse(const char *text, char *err, int errlen) {
  script_clear();
  // A null text is read as empty, giving no commands and a result of 0.
  std::string all = text ? text : "";
  size_t start = 0;
  int lineno = 0;
  // Using <= keeps a last line that has no newline. Text ending in a newline leaves an empty final
  // piece, which is skipped.
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    lineno++;
    // A '#' anywhere starts a comment, so a shot file name cannot contain one.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.erase(0, 1);
    if (line.empty()) continue;
    ScriptCmd cmd;
    const char *why = parse_line(line, &cmd);
    if (why) {
      if (err && errlen > 0) snprintf(err, errlen, "%s", why);
      script.clear();
      // On a bad line the whole script is dropped and its 1-based line number is returned. This is
      // never 0, which stands for success.
      return lineno;
    }
    script.push_back(cmd);
  }
  return 0;
}

void script_clear(void) {
  script.clear();
  script_pos = 0;
  wait_left = 0;
  quit_sent = 0;
  key_up_pending = button_up_pending = -1;
  shot_pending.clear();
}

// Example trace of "key return", "wait 2", "key escape". Poll 1 presses return and sets wait_left
// to 2. Poll 2 releases return and counts down to 1. Poll 3 reaches 0 and presses escape. Poll 4
// releases escape and pushes quit.
void script_step(void) {
  if (key_up_pending >= 0) push_key(key_up_pending, 0);
  if (button_up_pending >= 0) push_button(button_up_pending, 0);
  key_up_pending = button_up_pending = -1;
  // A wait of N therefore delays the next command by N polls. When the count reaches 0, the same
  // poll goes on to run commands.
  if (wait_left > 0 && --wait_left > 0) return;
  bool ran = false;
  // Runs every command up to and including the next nonzero wait within one poll.
  while (wait_left == 0 && script_pos < script.size()) {
    run_command(script[script_pos++]);
    ran = true;
  }
  // With quit_sent++ % 30, quit is pushed on the first idle poll and then every 30 polls after it.
  if (wait_left == 0 && !ran && quit_sent++ % 30 == 0) {
    // The script has run out: end the run through the normal shutdown, one poll after
    // the last command so that its input is seen on its own; asked again every 30 frames
    // for a program that asks before it quits (the editor with unsaved changes).
    push_quit();
  }
}

void plat_present(SDL_Surface *frame) {
  if (shot_pending.empty() || !frame) return;
  // A failed write is only reported on stderr. The name is cleared either way, so each shot is
  // tried once.
  if (SDL_SaveBMP(frame, shot_pending.c_str()) != 0) fprintf(stderr, "shot: cannot write %s\n", shot_pending.c_str());
  shot_pending.clear();
}
