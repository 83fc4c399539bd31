// Platform seam: every clock read, sleep, input event and input state of the game goes
// through here, so a run can be headless and deterministic (ZIBO_SCRIPT) and traced
// (ZIBO_TRACE); so does the screen filling of the game's logic.
#ifndef ZIBO_PLAT_H
#define ZIBO_PLAT_H

#include <stdint.h>

// SDL's own types, declared here so that users of the seam need no SDL header.
struct SDL_Surface;
union SDL_Event;
typedef struct _SDL_Joystick SDL_Joystick;  // NOLINT(bugprone-reserved-identifier): SDL's own tag

// Reads ZIBO_SCRIPT, ZIBO_TRACE and ZIBO_SEED; parses the script (exit 2 on a bad line)
// and picks SDL's dummy drivers for a scripted run. Call first thing in main.
void plat_init(void);
// Closes the trace file. Safe to call more than once.
void plat_shutdown(void);

// 1 while a script drives the run (virtual clock, scripted input).
int plat_scripted(void);
// Milliseconds since start: SDL's clock, or the virtual clock in script mode.
uint32_t plat_ticks(void);
// Sleeps ms milliseconds, or advances the virtual clock by ms in script mode.
void plat_delay(uint32_t ms);
// Seed for the random generator: time(NULL), or 1 (or ZIBO_SEED) in script mode.
unsigned int plat_seed(void);

// Starts one frame's input poll: counts the frame, feeds due script commands into
// SDL's event queue and key state, and calls the frame hook. check_controls calls it.
void plat_poll_begin(void);
// Next pending input event into ev; 1 when there was one.
int plat_poll_event(SDL_Event *ev);
// 1 while key sym is held (SDL's key state, which scripts drive too); 0 for unknown keys.
int plat_key_held(int sym);
// Starts SDL's joystick subsystem and opens joystick 0; null when there is none.
SDL_Joystick *plat_joystick_open(void);
// Closes a joystick from plat_joystick_open; nothing for null.
void plat_joystick_close(SDL_Joystick *j);
// Position of the joystick's first hat (SDL_HAT_* bits), 0 when it has none or j is null.
int plat_joystick_hat(SDL_Joystick *j);
// 1 while the joystick's button is held; 0 for a button it lacks or a null j.
int plat_joystick_button(SDL_Joystick *j, int button);
// Fills the whole surface with one colour (a no-op for null).
void plat_fill(SDL_Surface *dst, uint32_t colour);
// Fills the rectangle (x, y, w, h) of dst, clipped to it, with one pixel value; a negative
// size fills nothing. A no-op for null.
void plat_fill_rect(SDL_Surface *dst, int x, int y, int w, int h, uint32_t colour);
// Pixel value of dst's format for the colour 0xRRGGBB; 0 for null.
uint32_t plat_map_rgb(SDL_Surface *dst, uint32_t rgb);
// SDL's name of key symbol sym ("return", "left shift"), or "unknown key" outside SDL's keys.
const char *plat_key_name(int32_t sym);

// Number of input polls (frames) so far in this run.
uint32_t plat_frame(void);
// Registers fn to run once per frame at the start of each input poll (null removes it).
void plat_set_frame_hook(void (*fn)(void));

// GFX_Flip calls this with the finished 320 x 240 frame: writes a pending `shot`.
void plat_present(SDL_Surface *frame);

// Appends "FRAME text\n" to the trace when ZIBO_TRACE is set; printf-style.
void plat_trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Starts a fresh trace in the file at path, replacing any open one; null ends tracing (for tests).
void plat_trace_to(const char *path);

// Key symbol for a name as SDL_GetKeyName spells it ("return", "left shift", "a"), or -1.
int plat_key_from_name(const char *name);

// Loads a script from text (for tests): 0 on success, else the 1-based line of the first
// bad line with the reason in err. Replaces any script loaded before and resets the run state.
int plat_load_script(const char *text, char *err, int errlen);
// Ends script mode and clears all script state (for tests).
void plat_reset(void);

#endif
