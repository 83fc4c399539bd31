// Platform seam: real or virtual clock, event polling, script mode and trace.
#include "platform/plat.h"

#include <SDL/SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "io/io.h"
#include "platform/script.h"

namespace {

int scripted = 0;
uint32_t virtual_ms = 0;
unsigned int script_seed = 1;
uint32_t frames = 0;
FILE *trace_file = nullptr;
void (*frame_hook)(void) = nullptr;

}  // namespace

// Calls plat_reset first, so after a failed parse script mode stays off with an empty script. Only
// a parse that returns 0 switches the clock, the seed and the input to script mode.
int plat_load_script(const char *text, char *err, int errlen) {
  plat_reset();
  int bad = script_parse(text, err, errlen);
  if (bad == 0) scripted = 1;
  return bad;
}

// Leaves the trace file and script_seed alone. A later plat_load_script sets up a fresh script
// state on top of this.
void plat_reset(void) {
  scripted = 0;
  virtual_ms = 0;
  frames = 0;
  script_clear();
  frame_hook = nullptr;
}

void plat_init(void) {
  // The trace opens whether or not a script runs. "-" writes to stdout and any other value appends
  // to that file. Line buffering writes out each trace line at its newline. The !trace_file test
  // keeps a trace already opened through plat_trace_to.
  const char *trace = getenv("ZIBO_TRACE");
  if (trace && *trace && !trace_file) {
    trace_file = strcmp(trace, "-") == 0 ? stdout : fopen(trace, "a");
    if (trace_file) setvbuf(trace_file, nullptr, _IOLBF, 0);
  }
  const char *path = getenv("ZIBO_SCRIPT");
  if (!path || !*path) return;
  char *text = (char *)io_read_file(path, nullptr);
  if (!text) {
    fprintf(stderr, "script line 0: cannot read %s\n", path);
    exit(2);
  }
  char err[128] = "";
  int bad = plat_load_script(text, err, sizeof err);
  free(text);
  if (bad) {
    fprintf(stderr, "script line %d: %s\n", bad, err);
    exit(2);
  }
  // The seed is read only when a script is loaded. For example, ZIBO_SEED=42 gives 42, and an
  // unset or empty value gives 1.
  const char *seed = getenv("ZIBO_SEED");
  script_seed = seed && *seed ? (unsigned int)strtoul(seed, nullptr, 10) : 1;
  // The final 0 keeps a driver the user has already set in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void plat_shutdown(void) {
  if (trace_file && trace_file != stdout) fclose(trace_file);
  trace_file = nullptr;
}

void plat_trace_to(const char *path) {
  plat_shutdown();
  if (!path) return;
  trace_file = fopen(path, "w");
  if (trace_file) setvbuf(trace_file, nullptr, _IOLBF, 0);
}

int plat_scripted(void) { return scripted; }

// The virtual clock moves only through plat_delay. For example, three plat_delay(16) calls make
// this return 48, however long they really took.
uint32_t plat_ticks(void) { return scripted ? virtual_ms : SDL_GetTicks(); }

void plat_delay(uint32_t ms) {
  if (scripted)
    virtual_ms += ms;
  else
    SDL_Delay(ms);
}

unsigned int plat_seed(void) { return scripted ? script_seed : (unsigned int)time(nullptr); }

// The frame count comes first. The script step follows, so its key releases and new events are
// queued before the caller's plat_poll_event loop. The hook runs last.
void plat_poll_begin(void) {
  frames++;
  if (scripted) script_step();
  if (frame_hook) frame_hook();
}

int plat_poll_event(SDL_Event *ev) { return SDL_PollEvent(ev); }

int plat_key_held(int sym) {
  int n = 0;
  const Uint8 *keys = SDL_GetKeyState(&n);
  // sym is checked against the length of SDL's key state array before indexing it.
  return sym >= 0 && sym < n && keys[sym] ? 1 : 0;
}

SDL_Joystick *plat_joystick_open(void) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0 || SDL_NumJoysticks() <= 0) return nullptr;
  SDL_Joystick *j = SDL_JoystickOpen(0);
  if (j) SDL_JoystickEventState(SDL_ENABLE);
  return j;
}

void plat_joystick_close(SDL_Joystick *j) {
  if (j) SDL_JoystickClose(j);
}

int plat_joystick_hat(SDL_Joystick *j) { return j && SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : 0; }

int plat_joystick_button(SDL_Joystick *j, int button) {
  return j && button >= 0 && button < SDL_JoystickNumButtons(j) && SDL_JoystickGetButton(j, button) ? 1 : 0;
}

void plat_fill(SDL_Surface *dst, uint32_t colour) {
  if (dst) SDL_FillRect(dst, nullptr, colour);
}

void plat_fill_rect(SDL_Surface *dst, int x, int y, int w, int h, uint32_t colour) {
  if (!dst) return;
  // A negative width or height becomes 0, so that rectangle fills nothing.
  SDL_Rect r = {(Sint16)x, (Sint16)y, (Uint16)(w > 0 ? w : 0), (Uint16)(h > 0 ? h : 0)};
  SDL_FillRect(dst, &r, colour);
}

uint32_t plat_map_rgb(SDL_Surface *dst, uint32_t rgb) {
  if (!dst) return 0;
  // The colour splits into bytes. For example, 0xFF8000 maps red 255, green 128 and blue 0.
  return SDL_MapRGB(dst->format, (Uint8)(rgb >> 16), (Uint8)(rgb >> 8), (Uint8)rgb);
}

const char *plat_key_name(int32_t sym) {
  return (sym >= 0 && sym < SDLK_LAST) ? SDL_GetKeyName((SDLKey)sym) : "unknown key";
}

uint32_t plat_frame(void) { return frames; }

void plat_set_frame_hook(void (*fn)(void)) { frame_hook = fn; }

void plat_trace(const char *fmt, ...) {
  if (!trace_file) return;
  // Each line is prefixed with the poll count. For example, plat_trace("level %d", 3) on frame 120
  // writes "120 level 3".
  fprintf(trace_file, "%u ", (unsigned)frames);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(trace_file, fmt, ap);
  va_end(ap);
  fputc('\n', trace_file);
}
