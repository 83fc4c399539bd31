// Browser back end, video and input: the SDL 1.2 calls the game makes, on plain memory
// surfaces with SDL's own pixel rules (so every frame is the same as on a handheld), shown on
// the page's canvas at each flip. Events come from the page (web/page.js) through the web_*
// entry points. Only the Emscripten build compiles this.
#ifdef __EMSCRIPTEN__
#include <SDL/SDL.h>
#include <emscripten.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/web.h"
#include "screens/highscores.h"
#include "system/config.h"

// Completes SDL's opaque joystick type; SDL_JoystickOpen hands out the single instance below for
// index 0.
struct _SDL_Joystick {
  int index;
};

namespace {

SDL_Joystick the_joystick = {0};

char error_text[256] = "";
SDL_Surface *video = nullptr;  // the display surface of the open mode
// SDL_SetVideoMode refuses a mode with more pixels than this, and present skips any surface that
// would not fit.
uint32_t rgba[1280 * 960];     // the canvas copy of the largest mode

// Event queue, filled by the page and by SDL_PushEvent.
const int QUEUE = 256;
// Ring buffer: q_head is the oldest event and q_len the count, so with head 250 and 10 waiting the
// next goes to slot (250 + 10) % 256 = 4.
SDL_Event queue[QUEUE];
int q_head = 0, q_len = 0;
// Indexed by SDLKey, 1 while held: web_key writes it, SDL_GetKeyState and SDL_GetModState read it.
Uint8 keys[SDLK_LAST];

// The one joystick: the page's first gamepad, or nothing pressed while there is none.
const int PAD_BUTTONS = 12;
// The gamepad's last face buttons (bits 0 to 11), hat and axes; web_gamepad compares against them
// to queue only changes, and the SDL_JoystickGet calls read them.
uint32_t pad_buttons = 0;
int pad_hat = 0, pad_axis[2] = {0, 0};
// 0 until SDL_JoystickEventState(SDL_ENABLE): the pad state still updates for polling, but no
// joystick events are queued.
int joystick_events = 0;

// Frame cost: from the moment the game got the thread back to its next flip.
double resumed_at = 0, frame_ms = 0;
// Set by any sleep and cleared at each flip, so SDL_Flip knows whether the frame already gave the
// page the thread.
int slept_since_flip = 0;

void queue_event(const SDL_Event &ev) {
  if (q_len == QUEUE) return;  // a full queue drops, as SDL's does
  queue[(q_head + q_len) % QUEUE] = ev;
  q_len++;
}

// The page's calls come in while the thread is away; the frame-cost clock restarts on return so
// waiting is not counted as work.
void yield_ms(uint32_t ms) {
  emscripten_sleep(ms);
  resumed_at = emscripten_get_now();
  slept_since_flip = 1;
}

// Position of the lowest set bit: 0xF800 gives 11, 0x07E0 gives 5; a zero mask gives 0.
int mask_shift(Uint32 mask) {
  int s = 0;
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}

// 8 minus the mask's width: 0xF800 gives 3, 0x07E0 gives 2, 0xFF0000 gives 0, an empty mask 8.
int mask_loss(Uint32 mask) {
  int bits = 0;
  for (; mask; mask >>= 1) bits += mask & 1;
  return 8 - bits;
}

// Reads bpp bytes as stored: 2 and 4 as native words, 3 assembled low byte first; any size other
// than 1 to 3 counts as 4.
Uint32 get_pixel(const Uint8 *p, int bpp) {
  switch (bpp) {
    case 1: return *p;
    case 2: return *(const Uint16 *)p;
    case 3: return (Uint32)p[0] | (Uint32)p[1] << 8 | (Uint32)p[2] << 16;
    default: return *(const Uint32 *)p;
  }
}

void put_pixel(Uint8 *p, int bpp, Uint32 v) {
  switch (bpp) {
    case 1: *p = (Uint8)v; break;
    case 2: *(Uint16 *)p = (Uint16)v; break;
    case 3:
      p[0] = (Uint8)v;
      p[1] = (Uint8)(v >> 8);
      p[2] = (Uint8)(v >> 16);
      break;
    default: *(Uint32 *)p = v; break;
  }
}

// A pixel's colour as SDL's blitters read it: the channel's bits moved up, not widened.
void pixel_rgb(const SDL_PixelFormat *f, Uint32 v, Uint8 *r, Uint8 *g, Uint8 *b) {
  // With a palette, an index past its end reads entry 0. Without one, 5-6-5 white 0xFFFF gives red
  // 31 << 3 = 248 and green 63 << 2 = 252, so blits see 248, 252, 248.
  if (f->palette) {
    const SDL_Color &c = f->palette->colors[v < (Uint32)f->palette->ncolors ? v : 0];
    *r = c.r;
    *g = c.g;
    *b = c.b;
    return;
  }
  *r = (Uint8)(((v & f->Rmask) >> f->Rshift) << f->Rloss);
  *g = (Uint8)(((v & f->Gmask) >> f->Gshift) << f->Gloss);
  *b = (Uint8)(((v & f->Bmask) >> f->Bshift) << f->Bloss);
}

// As SDL does: a short channel is widened to 8 bits by repeating its top bits, so white
// reads back as 255 and colours match the desktop's to the bit.
Uint8 widen(Uint32 v, Uint8 loss) {
  // Loss 1 to 4 repeats the top bits into the gap: 5-bit 31 with loss 3 gives 248 | 31 >> 2 = 255,
  // and 16 gives 128 | 4 = 132. Loss 0 or above 4 is a plain shift.
  if (loss == 0 || loss > 4) return (Uint8)(v << loss);
  return (Uint8)(v << loss | v >> (8 - 2 * loss));
}

Uint32 rgb_pixel(const SDL_PixelFormat *f, Uint8 r, Uint8 g, Uint8 b) {
  // Keeps each channel's top bits: (255, 128, 0) in 5-6-5 is 31 << 11 | 32 << 5 = 0xFC00. No alpha
  // bits are set here.
  return (Uint32)(r >> f->Rloss) << f->Rshift | (Uint32)(g >> f->Gloss) << f->Gshift |
         (Uint32)(b >> f->Bloss) << f->Bshift;
}

// Builds a zeroed surface with refcount 1; depths up to 8 get a black palette of 1 << depth
// entries and no masks, deeper ones take shift and loss from the masks.
SDL_Surface *new_surface(int w, int h, int depth, Uint32 rm, Uint32 gm, Uint32 bm, Uint32 am) {
  if (w < 0 || h < 0 || w > 16384 || h > 16384) return nullptr;
  SDL_Surface *s = (SDL_Surface *)calloc(1, sizeof *s);
  SDL_PixelFormat *f = (SDL_PixelFormat *)calloc(1, sizeof *f);
  if (!s || !f) {
    free(s);
    free(f);
    return nullptr;
  }
  f->BitsPerPixel = (Uint8)depth;
  // 15 bits round up to 2 bytes, 24 to 3.
  f->BytesPerPixel = (Uint8)((depth + 7) / 8);
  f->alpha = 255;
  if (depth <= 8) {
    f->palette = (SDL_Palette *)calloc(1, sizeof(SDL_Palette));
    if (f->palette) {
      f->palette->ncolors = 1 << depth;
      f->palette->colors = (SDL_Color *)calloc(f->palette->ncolors, sizeof(SDL_Color));
    }
    f->Rloss = f->Gloss = f->Bloss = f->Aloss = 8;
  } else {
    f->Rmask = rm;
    f->Gmask = gm;
    f->Bmask = bm;
    f->Amask = am;
    f->Rshift = (Uint8)mask_shift(rm);
    f->Gshift = (Uint8)mask_shift(gm);
    f->Bshift = (Uint8)mask_shift(bm);
    f->Ashift = (Uint8)mask_shift(am);
    f->Rloss = (Uint8)mask_loss(rm);
    f->Gloss = (Uint8)mask_loss(gm);
    f->Bloss = (Uint8)mask_loss(bm);
    f->Aloss = (Uint8)mask_loss(am);
  }
  s->format = f;
  s->w = w;
  s->h = h;
  // Rows are padded to 4 bytes: width 3 at 2 bytes a pixel gives a pitch of 8.
  s->pitch = (Uint16)((w * f->BytesPerPixel + 3) & ~3);
  // One row's worth even at height 0, so calloc never gets a size of zero.
  s->pixels = calloc((size_t)s->pitch * (h ? h : 1), 1);
  s->clip_rect.w = (Uint16)w;
  s->clip_rect.h = (Uint16)h;
  s->refcount = 1;
  // Failure goes through SDL_FreeSurface, which copes with a palette missing its colours.
  if (!s->pixels || (depth <= 8 && (!f->palette || !f->palette->colors))) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// ---- memory and file streams ----

int SDLCALL mem_seek(SDL_RWops *rw, int offset, int whence) {
  Uint8 *base = rw->hidden.mem.base, *stop = rw->hidden.mem.stop;
  // Any whence other than SEEK_SET or SEEK_CUR counts from the end; the position is clamped to 0
  // to size, so seeking past either end stops there.
  Uint8 *at = whence == SEEK_SET ? base : whence == SEEK_CUR ? rw->hidden.mem.here : stop;
  long pos = (at - base) + (long)offset;
  if (pos < 0) pos = 0;
  if (pos > stop - base) pos = stop - base;
  rw->hidden.mem.here = base + pos;
  return (int)pos;
}

int SDLCALL mem_read(SDL_RWops *rw, void *ptr, int size, int num) {
  if (size <= 0 || num <= 0) return 0;
  long left = rw->hidden.mem.stop - rw->hidden.mem.here;
  long n = (long)num;
  // Only whole items are copied: with 10 bytes left and items of 4, two are read and 2 bytes
  // remain.
  if (n * size > left) n = left / size;
  memcpy(ptr, rw->hidden.mem.here, (size_t)(n * size));
  rw->hidden.mem.here += n * size;
  return (int)n;
}

// Memory streams here are read-only: every write returns -1.
int SDLCALL mem_write(SDL_RWops *, const void *, int, int) { return -1; }

// A memory stream owns only its struct, not the bytes it reads.
int SDLCALL rw_free(SDL_RWops *rw) {
  free(rw);
  return 0;
}

int SDLCALL file_seek(SDL_RWops *rw, int offset, int whence) {
  if (fseek(rw->hidden.stdio.fp, offset, whence) != 0) return -1;
  // The position after the seek, or -1 when fseek fails.
  return (int)ftell(rw->hidden.stdio.fp);
}

int SDLCALL file_read(SDL_RWops *rw, void *ptr, int size, int num) {
  return (int)fread(ptr, (size_t)size, (size_t)num, rw->hidden.stdio.fp);
}

int SDLCALL file_write(SDL_RWops *rw, const void *ptr, int size, int num) {
  // A short write counts as failure, -1; otherwise num.
  return fwrite(ptr, (size_t)size, (size_t)num, rw->hidden.stdio.fp) == (size_t)num ? num : -1;
}

int SDLCALL file_close(SDL_RWops *rw) {
  int r = fclose(rw->hidden.stdio.fp);
  free(rw);
  return r;
}

// ---- BMP pictures ----

Uint32 le32(const Uint8 *p) { return (Uint32)p[0] | (Uint32)p[1] << 8 | (Uint32)p[2] << 16 | (Uint32)p[3] << 24; }
Uint16 le16(const Uint8 *p) { return (Uint16)(p[0] | p[1] << 8); }

// Decodes an uncompressed or bit-field BMP into a new surface, or returns null for any other kind
// or any size that does not fit the data.
SDL_Surface *decode_bmp(const Uint8 *d, long size) {
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return nullptr;
  // Byte 10 holds the offset of the pixel data, byte 14 the size of the info header.
  Uint32 offset = le32(d + 10), info = le32(d + 14);
  long w, h;
  int bpp;
  Uint32 compression = 0, colours = 0;
  Uint32 rm = 0, gm = 0, bm = 0;
  int entry = 4;
  // A 12-byte header has 16-bit width and height and 3-byte palette entries; longer ones have
  // signed 32-bit sizes, bpp at 28, compression at 30 and colours used at 46.
  if (info == 12) {
    w = le16(d + 18);
    h = (Sint16)le16(d + 20);
    bpp = le16(d + 24);
    entry = 3;
  } else {
    if (size < 54) return nullptr;
    w = (Sint32)le32(d + 18);
    h = (Sint32)le32(d + 22);
    bpp = le16(d + 28);
    compression = le32(d + 30);
    colours = le32(d + 46);
  }
  // A negative height marks rows stored top down; otherwise the first stored row is the bottom
  // one.
  bool top_down = h < 0;
  if (top_down) h = -h;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return nullptr;
  if (compression == 3 && (bpp == 16 || bpp == 32) && 14 + info + 12 <= (Uint32)size) {
    // The bit-field masks sit at byte 54 either way: inside a header of 52 bytes or more, or right
    // after a 40-byte one.
    const Uint8 *m = d + 14 + (info >= 52 ? 40 : info);
    rm = le32(m);
    gm = le32(m + 4);
    bm = le32(m + 8);
  } else if (compression != 0) {
    return nullptr;
  } else if (bpp == 16) {
    rm = 0x7C00;
    gm = 0x03E0;
    bm = 0x001F;
  } else if (bpp == 24 || bpp == 32) {
    rm = 0xFF0000;
    gm = 0x00FF00;
    bm = 0x0000FF;
  }
  // Depths below 8 are unpacked to one palette index per byte.
  int depth = bpp < 8 ? 8 : bpp;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  SDL_Surface *s = new_surface((int)w, (int)h, depth, rm, gm, bm, 0);
  if (!s) return nullptr;
  if (depth == 8) {
    // Colours used, else 1 << bpp, at most 256; a table running past the data is skipped, leaving
    // 256 black entries.
    int n = colours ? (int)colours : 1 << bpp;
    if (n > 256) n = 256;
    const Uint8 *pal = d + 14 + info;
    if (pal + (long)n * entry > d + size) n = 0;
    s->format->palette->ncolors = n ? n : 256;
    for (int i = 0; i < n; i++) {
      SDL_Color &c = s->format->palette->colors[i];
      c.b = pal[i * entry];
      c.g = pal[i * entry + 1];
      c.r = pal[i * entry + 2];
    }
  }
  // Stored rows are padded to 4 bytes: width 3 at 24 bits is 72 bits, rounded to 96, so 12 bytes.
  long stride = ((w * bpp + 31) / 32) * 4;
  if ((long)offset + stride * h > size) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  for (long y = 0; y < h; y++) {
    const Uint8 *row = d + offset + stride * (top_down ? y : h - 1 - y);
    Uint8 *out = (Uint8 *)s->pixels + s->pitch * y;
    if (bpp >= 8) {
      memcpy(out, row, (size_t)(w * (bpp / 8)));
    } else {
      for (long x = 0; x < w; x++) {
        int bit = (int)(x * bpp);
        // Pixels fill each byte from the top bit: at 4 bits, x = 3 is bit 12, byte 1, shift 8 - 4
        // - 4 = 0, the low nibble.
        int v = row[bit / 8] >> (8 - bpp - bit % 8);
        out[x] = (Uint8)(v & ((1 << bpp) - 1));
      }
    }
  }
  return s;
}

// ---- keys ----

struct CodeKey {
  const char *code;
  int sym;
};

// KeyboardEvent.code names for keys that sym_of_code's letter, digit, numpad-digit and F-key rules
// do not cover.
const CodeKey code_keys[] = {
    {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},
    {"Enter", SDLK_RETURN},
    {"Pause", SDLK_PAUSE},
    {"Escape", SDLK_ESCAPE},
    {"Space", SDLK_SPACE},
    {"Quote", SDLK_QUOTE},
    {"Comma", SDLK_COMMA},
    {"Minus", SDLK_MINUS},
    {"Period", SDLK_PERIOD},
    {"Slash", SDLK_SLASH},
    {"Semicolon", SDLK_SEMICOLON},
    {"Equal", SDLK_EQUALS},
    {"BracketLeft", SDLK_LEFTBRACKET},
    {"Backslash", SDLK_BACKSLASH},
    {"BracketRight", SDLK_RIGHTBRACKET},
    {"Backquote", SDLK_BACKQUOTE},
    {"Delete", SDLK_DELETE},
    {"NumpadDecimal", SDLK_KP_PERIOD},
    {"NumpadDivide", SDLK_KP_DIVIDE},
    {"NumpadMultiply", SDLK_KP_MULTIPLY},
    {"NumpadSubtract", SDLK_KP_MINUS},
    {"NumpadAdd", SDLK_KP_PLUS},
    {"NumpadEnter", SDLK_KP_ENTER},
    {"NumpadEqual", SDLK_KP_EQUALS},
    {"ArrowUp", SDLK_UP},
    {"ArrowDown", SDLK_DOWN},
    {"ArrowRight", SDLK_RIGHT},
    {"ArrowLeft", SDLK_LEFT},
    {"Insert", SDLK_INSERT},
    {"Home", SDLK_HOME},
    {"End", SDLK_END},
    {"PageUp", SDLK_PAGEUP},
    {"PageDown", SDLK_PAGEDOWN},
    {"NumLock", SDLK_NUMLOCK},
    {"CapsLock", SDLK_CAPSLOCK},
    {"ScrollLock", SDLK_SCROLLOCK},
    {"ShiftRight", SDLK_RSHIFT},
    {"ShiftLeft", SDLK_LSHIFT},
    {"ControlRight", SDLK_RCTRL},
    {"ControlLeft", SDLK_LCTRL},
    {"AltRight", SDLK_RALT},
    {"AltLeft", SDLK_LALT},
    {"MetaLeft", SDLK_LSUPER},
    {"MetaRight", SDLK_RSUPER},
    {"ContextMenu", SDLK_MENU},
    {"PrintScreen", SDLK_PRINT},
};

// SDL 1.2's names of the keys that are not a single character.
struct KeyName {
  int sym;
  const char *name;
};

// Consulted first by SDL_GetKeyName, before its keypad, F-key and character rules.
const KeyName key_names[] = {
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},
    {SDLK_CLEAR, "clear"},
    {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_SPACE, "space"},
    {SDLK_DELETE, "delete"},
    {SDLK_KP_PERIOD, "[.]"},
    {SDLK_KP_DIVIDE, "[/]"},
    {SDLK_KP_MULTIPLY, "[*]"},
    {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_NUMLOCK, "numlock"},
    {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},
    {SDLK_RMETA, "right meta"},
    {SDLK_LMETA, "left meta"},
    {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"},
    {SDLK_MODE, "alt gr"},
    {SDLK_COMPOSE, "compose"},
    {SDLK_HELP, "help"},
    {SDLK_PRINT, "print screen"},
    {SDLK_SYSREQ, "sys req"},
    {SDLK_BREAK, "break"},
    {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"},
    {SDLK_EURO, "euro"},
    {SDLK_UNDO, "undo"},
};

// Maps a page code to an SDLKey, -1 when unknown: "KeyQ" gives 'q', lower case; "Digit7" gives
// '7'; "Numpad3" SDLK_KP3; "F12" SDLK_F12, while "F16" falls through to the table and fails.
int sym_of_code(const char *code) {
  size_t n = strlen(code);
  if (n == 4 && !strncmp(code, "Key", 3) && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A' + 'a';
  if (n == 6 && !strncmp(code, "Digit", 5) && code[5] >= '0' && code[5] <= '9') return code[5];
  if (n == 7 && !strncmp(code, "Numpad", 6) && code[6] >= '0' && code[6] <= '9') return SDLK_KP0 + code[6] - '0';
  if ((n == 2 || n == 3) && code[0] == 'F' && atoi(code + 1) >= 1 && atoi(code + 1) <= 15)
    return SDLK_F1 + atoi(code + 1) - 1;
  for (const CodeKey &k : code_keys)
    if (!strcmp(k.code, code)) return k.sym;
  return -1;
}

void push_joy_button(int button, int down) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  ev.jbutton.button = (Uint8)button;
  ev.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  queue_event(ev);
}

// Draws the display surface on the page's canvas.
void present(SDL_Surface *s) {
  // Each pixel becomes a word built as A, B, G, R from the top, so little-endian memory holds R,
  // G, B, A bytes, and the page's ziboPresent gets a view of them.
  const SDL_PixelFormat *f = s->format;
  int n = s->w * s->h;
  if (n > (int)(sizeof rgba / sizeof rgba[0])) return;
  for (int y = 0; y < s->h; y++) {
    const Uint8 *row = (const Uint8 *)s->pixels + s->pitch * y;
    uint32_t *out = rgba + y * s->w;
    for (int x = 0; x < s->w; x++) {
      Uint8 r, g, b;
      pixel_rgb(f, get_pixel(row + x * f->BytesPerPixel, f->BytesPerPixel), &r, &g, &b);
      // Widen each channel to full range (white stays white), as a display does.
      if (!f->palette) {
        // Widening adds the top bits below: red 248 with loss 3 gives 248 | 248 >> 5 = 255; loss 0
        // leaves the value as it is.
        r = (Uint8)(r | r >> (8 - f->Rloss));
        g = (Uint8)(g | g >> (8 - f->Gloss));
        b = (Uint8)(b | b >> (8 - f->Bloss));
      }
      out[x] = 0xFF000000u | (uint32_t)b << 16 | (uint32_t)g << 8 | r;
    }
  }
  EM_ASM({ Module.ziboPresent(HEAPU8.subarray($0, $0 + $1 * $2 * 4), $1, $2); }, rgba, s->w, s->h);
}

}  // namespace

extern "C" {

// ---- errors, start and end ----

char *SDL_GetError(void) { return error_text; }

void SDL_SetError(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // Messages longer than 255 characters are cut.
  vsnprintf(error_text, sizeof error_text, fmt, ap);
  va_end(ap);
}

void SDL_ClearError(void) { error_text[0] = 0; }

int SDL_Init(Uint32) {
  // Starts the frame-cost clock, so the first frame is measured from start-up.
  resumed_at = emscripten_get_now();
  return 0;
}

int SDL_InitSubSystem(Uint32) { return 0; }

void SDL_QuitSubSystem(Uint32) {}

void SDL_Quit(void) {
  video = nullptr;  // freestuff has released it
  EM_ASM({
    if (Module.ziboQuit) Module.ziboQuit();
  });
}

// Reports every subsystem asked about as initialised.
Uint32 SDL_WasInit(Uint32 flags) { return flags; }

// ---- time ----

Uint32 SDL_GetTicks(void) { return (Uint32)emscripten_get_now(); }

// Sleeping hands the thread to the browser; the page's calls and events come in during it.
void SDL_Delay(Uint32 ms) { yield_ms(ms); }

// ---- surfaces ----

SDL_Surface *SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 rm, Uint32 gm, Uint32 bm, Uint32 am) {
  SDL_Surface *s = new_surface(w, h, depth, rm, gm, bm, am);
  // Of the flags only SDL_SRCALPHA is recorded.
  if (s) s->flags = flags & SDL_SRCALPHA;
  return s;
}

void SDL_FreeSurface(SDL_Surface *s) {
  // Counted references: the memory goes only when the last reference is freed; null is ignored.
  if (!s || --s->refcount > 0) return;
  if (s->format) {
    if (s->format->palette) free(s->format->palette->colors);
    free(s->format->palette);
    free(s->format);
  }
  free(s->pixels);
  free(s);
}

int SDL_LockSurface(SDL_Surface *s) {
  // A lock counter only; pixels stay addressable whether locked or not.
  if (s) s->locked++;
  return 0;
}

void SDL_UnlockSurface(SDL_Surface *s) {
  if (s && s->locked) s->locked--;
}

int SDL_SetColorKey(SDL_Surface *s, Uint32 flag, Uint32 key) {
  if (!s) return -1;
  if (flag & SDL_SRCCOLORKEY) {
    // An SDL_RLEACCEL request is recorded as SDL_RLEACCELOK; turning the key off clears both flags
    // and the key.
    s->flags |= SDL_SRCCOLORKEY | ((flag & SDL_RLEACCEL) ? SDL_RLEACCELOK : 0);
    s->format->colorkey = key;
  } else {
    s->flags &= ~(SDL_SRCCOLORKEY | SDL_RLEACCELOK);
    s->format->colorkey = 0;
  }
  return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat *const f, const Uint8 r, const Uint8 g, const Uint8 b) {
  // Alpha bits are set, so truecolour pixels come out opaque.
  if (!f->palette) return rgb_pixel(f, r, g, b) | f->Amask;
  // Nearest palette entry, as SDL finds it.
  unsigned best = ~0u;
  Uint32 pick = 0;
  // Nearest palette entry by squared distance: the first of equal distances wins and an exact
  // match stops the search.
  for (int i = 0; i < f->palette->ncolors; i++) {
    const SDL_Color &c = f->palette->colors[i];
    int dr = c.r - r, dg = c.g - g, db = c.b - b;
    unsigned d = (unsigned)(dr * dr + dg * dg + db * db);
    if (d < best) {
      best = d;
      pick = (Uint32)i;
      if (!d) break;
    }
  }
  return pick;
}

// Unlike the blits' pixel_rgb, channels come back widened: 5-6-5 white reads 255, 255, 255 here
// but 248, 252, 248 inside a blit.
void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat *const f, Uint8 *r, Uint8 *g, Uint8 *b) {
  if (f->palette) {
    pixel_rgb(f, pixel, r, g, b);
    return;
  }
  *r = widen((pixel & f->Rmask) >> f->Rshift, f->Rloss);
  *g = widen((pixel & f->Gmask) >> f->Gshift, f->Gloss);
  *b = widen((pixel & f->Bmask) >> f->Bshift, f->Bloss);
}

int SDL_FillRect(SDL_Surface *dst, SDL_Rect *rect, Uint32 colour) {
  if (!dst) return -1;
  // The rectangle is intersected with the clip rectangle and written back clipped: clip 0 to 320
  // with x = -10, w = 50 fills columns 0 to 39 and leaves x 0, w 40.
  int x0 = dst->clip_rect.x, y0 = dst->clip_rect.y;
  int x1 = x0 + dst->clip_rect.w, y1 = y0 + dst->clip_rect.h;
  if (rect) {
    if (rect->x > x0) x0 = rect->x;
    if (rect->y > y0) y0 = rect->y;
    if (rect->x + rect->w < x1) x1 = rect->x + rect->w;
    if (rect->y + rect->h < y1) y1 = rect->y + rect->h;
  }
  if (x1 <= x0 || y1 <= y0) {
    // Nothing to fill: the rectangle comes back with zero width and height.
    if (rect) rect->w = rect->h = 0;
    return 0;
  }
  int bpp = dst->format->BytesPerPixel;
  for (int y = y0; y < y1; y++) {
    Uint8 *p = (Uint8 *)dst->pixels + dst->pitch * y + bpp * x0;
    // The colour is written as a raw pixel value, with no conversion.
    for (int x = x0; x < x1; x++, p += bpp) put_pixel(p, bpp, colour);
  }
  if (rect) {
    rect->x = (Sint16)x0;
    rect->y = (Sint16)y0;
    rect->w = (Uint16)(x1 - x0);
    rect->h = (Uint16)(y1 - y0);
  }
  return 0;
}

// SDL's clipping: the source rectangle to the source, the destination to the clip rectangle.
int SDL_UpperBlit(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect) {
  if (!src || !dst) {
    SDL_SetError("SDL_UpperBlit: passed a NULL surface");
    return -1;
  }
  SDL_Rect full = {0, 0, 0, 0};
  // With no destination rectangle the copy goes to (0, 0).
  if (!dstrect) dstrect = &full;
  int sx, sy, w, h;
  if (srcrect) {
    sx = srcrect->x;
    w = srcrect->w;
    // A negative source x shrinks the width and moves the destination right: x = -4, w = 20 onto x
    // = 10 copies 16 columns from column 0 to x = 14.
    if (sx < 0) {
      w += sx;
      dstrect->x = (Sint16)(dstrect->x - sx);
      sx = 0;
    }
    if (src->w - sx < w) w = src->w - sx;
    sy = srcrect->y;
    h = srcrect->h;
    if (sy < 0) {
      h += sy;
      dstrect->y = (Sint16)(dstrect->y - sy);
      sy = 0;
    }
    if (src->h - sy < h) h = src->h - sy;
  } else {
    sx = sy = 0;
    w = src->w;
    h = src->h;
  }
  const SDL_Rect &clip = dst->clip_rect;
  // Cutting at the clip rectangle's left or top edge also advances the source, so the same pixels
  // stay aligned.
  int d = clip.x - dstrect->x;
  if (d > 0) {
    w -= d;
    dstrect->x = (Sint16)(dstrect->x + d);
    sx += d;
  }
  d = dstrect->x + w - clip.x - clip.w;
  if (d > 0) w -= d;
  d = clip.y - dstrect->y;
  if (d > 0) {
    h -= d;
    dstrect->y = (Sint16)(dstrect->y + d);
    sy += d;
  }
  d = dstrect->y + h - clip.y - clip.h;
  if (d > 0) h -= d;
  // Empty result: dstrect gets zero width and height, and the call still succeeds.
  if (w <= 0 || h <= 0) {
    dstrect->w = dstrect->h = 0;
    return 0;
  }
  // dstrect leaves with the area actually drawn; its incoming w and h are never read.
  dstrect->w = (Uint16)w;
  dstrect->h = (Uint16)h;
  const SDL_PixelFormat *sf = src->format, *df = dst->format;
  int sb = sf->BytesPerPixel, db = df->BytesPerPixel;
  bool keyed = src->flags & SDL_SRCCOLORKEY;
  // Colour-key matches ignore alpha bits on both sides.
  Uint32 key = sf->colorkey & ~sf->Amask;
  // With equal masks and sizes pixels are copied raw; otherwise each goes through pixel_rgb (top
  // bits, not widened) and is mapped into the destination.
  bool same = !sf->palette && !df->palette && sb == db && sf->Rmask == df->Rmask && sf->Gmask == df->Gmask &&
              sf->Bmask == df->Bmask;
  for (int y = 0; y < h; y++) {
    const Uint8 *in = (const Uint8 *)src->pixels + src->pitch * (sy + y) + sb * sx;
    Uint8 *out = (Uint8 *)dst->pixels + dst->pitch * (dstrect->y + y) + db * dstrect->x;
    for (int x = 0; x < w; x++, in += sb, out += db) {
      Uint32 v = get_pixel(in, sb);
      if (keyed && (v & ~sf->Amask) == key) continue;
      if (same) {
        put_pixel(out, db, v);
        continue;
      }
      Uint8 r, g, b;
      pixel_rgb(sf, v, &r, &g, &b);
      put_pixel(out, db, df->palette ? SDL_MapRGB(df, r, g, b) : rgb_pixel(df, r, g, b));
    }
  }
  return 0;
}

int SDL_LowerBlit(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect) {
  // Same clipping as SDL_UpperBlit.
  return SDL_UpperBlit(src, srcrect, dst, dstrect);
}

// ---- streams and pictures ----

SDL_RWops *SDL_RWFromConstMem(const void *mem, int size) {
  SDL_RWops *rw = (SDL_RWops *)calloc(1, sizeof *rw);
  if (!rw) return nullptr;
  rw->seek = mem_seek;
  rw->read = mem_read;
  rw->write = mem_write;
  rw->close = rw_free;
  rw->hidden.mem.base = rw->hidden.mem.here = (Uint8 *)mem;
  // A negative size gives an empty stream. The stream never owns the memory: closing frees only
  // its struct, and SDL_RWFromMem builds the same read-only stream.
  rw->hidden.mem.stop = (Uint8 *)mem + (size > 0 ? size : 0);
  return rw;
}

SDL_RWops *SDL_RWFromMem(void *mem, int size) { return SDL_RWFromConstMem(mem, size); }

SDL_RWops *SDL_RWFromFile(const char *file, const char *mode) {
  FILE *fp = fopen(file, mode);
  if (!fp) {
    SDL_SetError("Couldn't open %s", file);
    return nullptr;
  }
  SDL_RWops *rw = (SDL_RWops *)calloc(1, sizeof *rw);
  if (!rw) {
    fclose(fp);
    return nullptr;
  }
  rw->seek = file_seek;
  rw->read = file_read;
  rw->write = file_write;
  rw->close = file_close;
  rw->hidden.stdio.fp = fp;
  // Closing this stream closes the file as well.
  rw->hidden.stdio.autoclose = 1;
  return rw;
}

SDL_Surface *SDL_LoadBMP_RW(SDL_RWops *rw, int freesrc) {
  if (!rw) return nullptr;
  // Whatever lies from the current position to the end is read in one piece; freesrc closes the
  // stream whether or not the picture decodes.
  int start = rw->seek(rw, 0, SEEK_CUR);
  int end = rw->seek(rw, 0, SEEK_END);
  rw->seek(rw, start, SEEK_SET);
  SDL_Surface *s = nullptr;
  long size = end - start;
  Uint8 *data = size > 0 ? (Uint8 *)malloc((size_t)size) : nullptr;
  if (data && rw->read(rw, data, 1, (int)size) == (int)size) s = decode_bmp(data, size);
  free(data);
  if (freesrc) rw->close(rw);
  if (!s) SDL_SetError("Unsupported or broken BMP");
  return s;
}

// Writes a 24-bit picture, as SDL does for every surface without a palette.
int SDL_SaveBMP_RW(SDL_Surface *s, SDL_RWops *dst, int freedst) {
  if (!s || !dst) return -1;
  // Stored rows are padded to 4 bytes: width 5 gives 15 bytes and a stride of 16; the pad stays
  // zero.
  long stride = (s->w * 3 + 3) & ~3;
  long image = stride * s->h;
  Uint8 head[54] = {'B', 'M'};
  auto set32 = [&](int at, Uint32 v) {
    for (int i = 0; i < 4; i++) head[at + i] = (Uint8)(v >> (8 * i));
  };
  // File size at 2, pixel data offset at 10, 40-byte info header at 14, width and height at 18 and
  // 22, one plane, 24 bits, image size at 34, and the horizontal and vertical resolution fields at
  // 38 and 42.
  set32(2, (Uint32)(54 + image));
  set32(10, 54);
  set32(14, 40);
  set32(18, (Uint32)s->w);
  // A positive height means rows follow bottom first, hence the loop from the last row up.
  set32(22, (Uint32)s->h);
  head[26] = 1;
  head[28] = 24;
  set32(34, (Uint32)image);
  set32(38, 2835);
  set32(42, 2835);
  int ok = dst->write(dst, head, 1, 54) == 54;
  Uint8 *row = (Uint8 *)calloc((size_t)stride, 1);
  for (int y = s->h - 1; ok && row && y >= 0; y--) {
    const Uint8 *in = (const Uint8 *)s->pixels + s->pitch * y;
    for (int x = 0; x < s->w; x++) {
      Uint8 r, g, b;
      // Colours are the blits' unwidened ones: 5-6-5 white saves as 248, 252, 248.
      pixel_rgb(s->format, get_pixel(in + x * s->format->BytesPerPixel, s->format->BytesPerPixel), &r, &g, &b);
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
    // A failed header or row write stops the loop and makes the result -1.
    ok = dst->write(dst, row, 1, (int)stride) == (int)stride;
  }
  free(row);
  if (freedst) dst->close(dst);
  return ok ? 0 : -1;
}

// ---- the display ----

SDL_Surface *SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags) {
  (void)bpp;
  // Requests over the canvas copy's 1280 * 960 pixels are refused; bpp plays no part.
  if (w <= 0 || h <= 0 || w * h > (int)(sizeof rgba / sizeof rgba[0])) {
    SDL_SetError("No video mode large enough for %dx%d", w, h);
    return nullptr;
  }
  // The game's frames are 5-6-5 words whatever the page can show; the canvas gets a copy.
  video = new_surface(w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (!video) return nullptr;
  // Only SDL_FULLSCREEN of the flags is kept and SDL_DOUBLEBUF is always reported; the page's
  // ziboMode hears the size.
  video->flags = (flags & SDL_FULLSCREEN) | SDL_DOUBLEBUF;
  EM_ASM({ Module.ziboMode($0, $1); }, w, h);
  return video;
}

SDL_Surface *SDL_GetVideoSurface(void) { return video; }

int SDL_Flip(SDL_Surface *s) {
  if (!s) return -1;
  present(s);
  // Frame cost: from the last return from a sleep (or from SDL_Init) to the end of this present.
  frame_ms = emscripten_get_now() - resumed_at;
  EM_ASM({ Module.ziboFrame($0); }, frame_ms);
  // The page runs between frames: give it the thread once a frame, also when the pacing
  // had no time to sleep (a late frame, or the virtual clock of a scripted run).
  if (!slept_since_flip) yield_ms(0);
  slept_since_flip = 0;
  return 0;
}

void SDL_UpdateRect(SDL_Surface *s, Sint32, Sint32, Uint32, Uint32) {
  // Draws the whole surface whatever the rectangle, and neither yields nor measures a frame.
  if (s) present(s);
}

void SDL_WM_SetCaption(const char *title, const char *) {
  EM_ASM({ document.title = UTF8ToString($0); }, title);
}

int SDL_ShowCursor(int toggle) {
  static int shown = 1;
  // A negative toggle only reads the state; other values set it and tell the page's ziboCursor.
  if (toggle >= 0) {
    shown = toggle;
    EM_ASM({ Module.ziboCursor($0); }, shown);
  }
  return shown;
}

// ---- events and keys ----

int SDL_PollEvent(SDL_Event *ev) {
  if (!q_len) return 0;
  // A null ev only reports that an event waits, without taking it.
  if (ev) {
    *ev = queue[q_head];
    q_head = (q_head + 1) % QUEUE;
    q_len--;
  }
  return 1;
}

int SDL_PushEvent(SDL_Event *ev) {
  // A full queue fails with -1 here, where queue_event alone would drop without a word.
  if (!ev || q_len == QUEUE) return -1;
  queue_event(*ev);
  return 0;
}

// Events arrive only through the web_ calls, so there is nothing to pump.
void SDL_PumpEvents(void) {}

Uint8 *SDL_GetKeyState(int *numkeys) {
  if (numkeys) *numkeys = SDLK_LAST;
  return keys;
}

char *SDL_GetKeyName(SDLKey key) {
  // Names come back in static buffers overwritten by the next call of the same kind: SDLK_KP7
  // gives "[7]", SDLK_F12 "f12", 'q' "q"; space goes through the table, and codes outside 33 to
  // 126 without a name give "unknown key".
  static char one[2];
  for (const KeyName &k : key_names)
    if (k.sym == (int)key) return (char *)k.name;
  if (key >= SDLK_KP0 && key <= SDLK_KP9) {
    static char kp[4] = "[0]";
    kp[1] = (char)('0' + key - SDLK_KP0);
    return kp;
  }
  if (key >= SDLK_F1 && key <= SDLK_F15) {
    static char fn[4];
    snprintf(fn, sizeof fn, "f%d", key - SDLK_F1 + 1);
    return fn;
  }
  if (key > 32 && key < 127) {
    one[0] = (char)key;
    one[1] = 0;
    return one;
  }
  return (char *)"unknown key";
}

SDLMod SDL_GetModState(void) {
  // Only shift and ctrl are tracked; alt and meta never show in the modifiers.
  int m = 0;
  if (keys[SDLK_LSHIFT]) m |= KMOD_LSHIFT;
  if (keys[SDLK_RSHIFT]) m |= KMOD_RSHIFT;
  if (keys[SDLK_LCTRL]) m |= KMOD_LCTRL;
  if (keys[SDLK_RCTRL]) m |= KMOD_RCTRL;
  return (SDLMod)m;
}

int SDL_EnableUNICODE(int) { return 0; }

int SDL_EnableKeyRepeat(int, int) { return 0; }

// ---- the joystick ----

int SDL_NumJoysticks(void) { return 1; }

// One joystick is always reported; without a gamepad its buttons, hat and axes read 0.
SDL_Joystick *SDL_JoystickOpen(int index) { return index == 0 ? &the_joystick : nullptr; }

void SDL_JoystickClose(SDL_Joystick *) {}

int SDL_JoystickEventState(int state) {
  // Any other state, such as SDL_QUERY, leaves the setting unchanged.
  if (state == SDL_ENABLE || state == SDL_IGNORE) joystick_events = state == SDL_ENABLE;
  return joystick_events;
}

int SDL_JoystickNumHats(SDL_Joystick *) { return 1; }

int SDL_JoystickNumButtons(SDL_Joystick *) { return PAD_BUTTONS; }

int SDL_JoystickNumAxes(SDL_Joystick *) { return 2; }

Uint8 SDL_JoystickGetHat(SDL_Joystick *, int hat) { return hat == 0 ? (Uint8)pad_hat : 0; }

Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button) {
  // Only bits 0 to 11 are reported; higher buttons read 0.
  return button >= 0 && button < PAD_BUTTONS && (pad_buttons >> button & 1) ? 1 : 0;
}

Sint16 SDL_JoystickGetAxis(SDL_Joystick *, int axis) { return axis >= 0 && axis < 2 ? (Sint16)pad_axis[axis] : 0; }

// ---- entry points for the page ----

EMSCRIPTEN_KEEPALIVE int web_key(const char *code, int down) {
  int sym = sym_of_code(code);
  if (sym < 0) return 0;
  if (down && keys[sym]) return 1;  // the browser's auto-repeat: SDL 1.2 repeats nothing by default
  // keys is written before the event's modifiers are read, so pressing shift carries KMOD_LSHIFT
  // itself and releasing it carries none.
  keys[sym] = down ? 1 : 0;
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = (SDLKey)sym;
  ev.key.keysym.mod = SDL_GetModState();
  // The character is the sym, so letters stay lower case with shift held: shift and "KeyA" give
  // unicode 'a'.
  if (sym < 128) ev.key.keysym.unicode = (Uint16)sym;
  queue_event(ev);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void web_pointer(int kind, int x, int y, int button) {
  static Uint8 held = 0;
  static int last_x = 0, last_y = 0;
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  // Coordinates are clamped to the Uint16 range of SDL's event fields.
  x = x < 0 ? 0 : x > 65535 ? 65535 : x;
  y = y < 0 ? 0 : y > 65535 ? 65535 : y;
  if (kind == 0) {
    ev.type = SDL_MOUSEMOTION;
    ev.motion.state = held;
    ev.motion.x = (Uint16)x;
    ev.motion.y = (Uint16)y;
    // Motion is measured from the position of the last pointer event of any kind.
    ev.motion.xrel = (Sint16)(x - last_x);
    ev.motion.yrel = (Sint16)(y - last_y);
  } else {
    // Buttons outside 1 to 8 are dropped before the last position is updated, since held has one
    // bit per button.
    if (button < 1 || button > 8) return;
    ev.type = kind == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = (Uint8)button;
    ev.button.state = kind == 1 ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = (Uint16)x;
    ev.button.y = (Uint16)y;
    if (kind == 1)
      held = (Uint8)(held | SDL_BUTTON(button));
    else
      held = (Uint8)(held & ~SDL_BUTTON(button));
  }
  last_x = x;
  last_y = y;
  queue_event(ev);
}

EMSCRIPTEN_KEEPALIVE void web_gamepad(uint32_t buttons, int axis0, int axis1) {
  // The standard mapping's d-pad (12 up, 13 down, 14 left, 15 right) is the hat.
  int hat = (buttons >> 12 & 1 ? SDL_HAT_UP : 0) | (buttons >> 13 & 1 ? SDL_HAT_DOWN : 0) |
            (buttons >> 14 & 1 ? SDL_HAT_LEFT : 0) | (buttons >> 15 & 1 ? SDL_HAT_RIGHT : 0);
  uint32_t face = buttons & ((1u << PAD_BUTTONS) - 1);
  // Changes are queued only while joystick events are on, but the state below is always stored, so
  // turning events on later reports only later changes.
  bool events = joystick_events;
  for (int b = 0; b < PAD_BUTTONS && events; b++)
    if ((face ^ pad_buttons) >> b & 1) push_joy_button(b, face >> b & 1);
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  // Bits 12 and 15 together give SDL_HAT_UP | SDL_HAT_RIGHT; the event goes out only when that
  // differs from the last hat.
  if (hat != pad_hat && events) {
    ev.type = SDL_JOYHATMOTION;
    ev.jhat.value = (Uint8)hat;
    queue_event(ev);
  }
  const int axes[2] = {axis0 < -32768  ? -32768
                       : axis0 > 32767 ? 32767
                                       : axis0,
                       axis1 < -32768  ? -32768
                       : axis1 > 32767 ? 32767
                                       : axis1};
  for (int a = 0; a < 2 && events; a++) {
    if (axes[a] == pad_axis[a]) continue;
    ev.type = SDL_JOYAXISMOTION;
    ev.jaxis.axis = (Uint8)a;
    ev.jaxis.value = (Sint16)axes[a];
    queue_event(ev);
  }
  pad_buttons = face;
  pad_hat = hat;
  pad_axis[0] = axes[0];
  pad_axis[1] = axes[1];
}

EMSCRIPTEN_KEEPALIVE void web_quit_request(void) {
  SDL_Event ev;
  memset(&ev, 0, sizeof ev);
  ev.type = SDL_QUIT;
  queue_event(ev);
}

EMSCRIPTEN_KEEPALIVE void web_save(void) {
  write_highscores();
  dumpConfig();
}

EMSCRIPTEN_KEEPALIVE double web_frame_ms(void) { return frame_ms; }

// The C library's random numbers as glibc makes them (its additive feedback generator), so
// a seed gives the same game in the browser as on the handhelds and desktops.
namespace {
int32_t rand_state[34];
int rand_at = 0;
int rand_seeded = 0;
}  // namespace

void srand(unsigned int seed) {
  int32_t r[344];
  // A seed of 0 is treated as 1.
  r[0] = seed ? (int32_t)seed : 1;
  for (int i = 1; i < 31; i++) {
    // r[i] = 16807 * r[i - 1] mod 2147483647, computed by splitting r[i - 1] at 127773 so no
    // product leaves 32 bits.
    int32_t hi = r[i - 1] / 127773, lo = r[i - 1] % 127773;
    int32_t word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    r[i] = word;
  }
  // r[31] to r[33] repeat r[0] to r[2]; from 34 on each value is r[i - 31] + r[i - 3] with 32-bit
  // wraparound.
  for (int i = 31; i < 34; i++) r[i] = r[i - 31];
  for (int i = 34; i < 344; i++) r[i] = (int32_t)((uint32_t)r[i - 31] + (uint32_t)r[i - 3]);
  // The first 310 values are discarded and the state keeps the last 34, so the first rand returns
  // r[344] >> 1.
  for (int i = 0; i < 34; i++) rand_state[i] = r[310 + i];
  rand_at = 0;
  rand_seeded = 1;
}

int rand(void) {
  // A call before any srand acts as srand(1).
  if (!rand_seeded) srand(1);
  // rand_state holds the last 34 outputs; slot rand_at is the oldest (k - 34).
  int32_t v = (int32_t)((uint32_t)rand_state[(rand_at + 3) % 34] + (uint32_t)rand_state[(rand_at + 31) % 34]);
  rand_state[rand_at] = v;
  rand_at = (rand_at + 1) % 34;
  // The low bit is dropped, so results run 0 to 2147483647.
  return (int)((uint32_t)v >> 1);
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
