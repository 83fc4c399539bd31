// Configuration file and the small file layer. The reader does not parse lines: it looks
// for every known key anywhere in the text, so comments, other lines and any order are fine.
#include "system/config.h"

#include <stdlib.h>
#include <string.h>

#include "core/main.h"
#include "io/io.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "system/control.h"
#include "system/savefile.h"
#include "system/sound.h"

char *configFolder = NULL;
char fname_buf[1024];
const char *params[8] = {"jump", "pause", "action", "up", "down", "left", "right", ""};

namespace {

// The loaded file, while loadConfig runs. Every read below stays inside it.
const unsigned char *cfg_data;
int32_t cfg_size;

// 1 when text begins at pos and lies wholly inside the data.
int match_at(int32_t pos, const char *text) {
  size_t n = strlen(text);
  if (pos < 0 || (int64_t)pos + (int64_t)n > cfg_size) return 0;
  return memcmp(cfg_data + pos, text, n) == 0;
}

// Decimal number at pos as atoi reads it (leading white space, a sign, digits up to the
// first non-digit; none gives 0), stopping at the end of the data; saturates at 32 bits.
int32_t number_at(int32_t pos) {
  while (pos < cfg_size && (cfg_data[pos] == ' ' || (cfg_data[pos] >= '\t' && cfg_data[pos] <= '\r'))) pos++;
  int neg = 0;
  if (pos < cfg_size && (cfg_data[pos] == '+' || cfg_data[pos] == '-')) neg = cfg_data[pos++] == '-';
  int64_t v = 0;
  while (pos < cfg_size && cfg_data[pos] >= '0' && cfg_data[pos] <= '9') {
    if (v <= 0x80000000LL) v = v * 10 + (cfg_data[pos] - '0');
    pos++;
  }
  if (neg) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  if (v < -0x80000000LL) v = -0x80000000LL;
  return (int32_t)v;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Slot of key_buttons / joy_buttons for params[i], -1 for the dropped names.
int slot_of_param(int i) {
  static const int slots[8] = {-1, 4, 5, 0, 1, 2, 3, -1};
  return slots[i];
}

// Key and joystick value of one control name: the scan of the binding phase.
void scan_binding(const char *name, int32_t *key, int32_t *joy) {
  char ktext[32], jtext[32];
  snprintf(ktext, sizeof ktext, "k_%s=", name);
  snprintf(jtext, sizeof jtext, "j_%s=", name);
  int32_t len = (int32_t)strlen(ktext);
  *key = -1;
  *joy = -1;
  if (cfg_size < len + 2) return;
  for (int32_t pos = 0; pos <= cfg_size - len - 2 && (*key < 0 || *joy < 0); pos++) {
    if (match_at(pos, ktext)) {
      unsigned char c = cfg_data[pos + len];
      *key = (c >= 'a' && c <= 'z') ? c : number_at(pos + len);
    } else if (match_at(pos, jtext)) {
      *joy = number_at(pos + len);
    }
  }
}

void set_flag_if_one(int32_t v, int32_t bit) {
  if (v == 1) mpFlags |= bit;
}

// The screen mode chosen in SETTINGS, kept for the next start. A value no writer makes
// (a filter beyond the five) is ignored.
void apply_gfxmode(int32_t v) {
  if (v < 0 || v / 8 > 5) return;
  zoom = v / 8;
  double_scale = (v & 2) ? 1 : 0;
  full_screen = (v & 1) ? 0 : 1;
}

int32_t volume_value(int32_t v) { return (v >= 0 && v <= 100) ? v : 100; }

// The settings key that begins at pos, if any, applied to its global.
void apply_setting_at(int32_t pos) {
  static const char *const keys[16] = {"mus_volume=",       "sfx_volume=",          "gfx_scheme=",
                                       "last_pw=",          "mpFlagsOVERSAMPLING=", "mpFlagsNOISE_REDUCTION=",
                                       "mpFlagsREVERB=",    "mpFlagsMEGABASS=",     "mpFlagsSURROUND=",
                                       "mpResamplingMode=", "mpReverbDepth=",       "mpReverbDelay=",
                                       "mpBassAmount=",     "mpBassRange=",         "mpSurroundDepth=",
                                       "mpSurroundDelay="};
  if (match_at(pos, "gfxmode=")) {
    apply_gfxmode(number_at(pos + 8));
    return;
  }
  int k = 0;
  while (k < 16 && !match_at(pos, keys[k])) k++;
  if (k == 16) return;
  int32_t at = pos + (int32_t)strlen(keys[k]);
  if (k == 3) {
    // The four bytes after "=" as they are; a zero byte or the end of the data stops early.
    memset(last_pw, 0, sizeof last_pw);
    for (int i = 0; i < 4 && at + i < cfg_size && cfg_data[at + i]; i++) last_pw[i] = (char)cfg_data[at + i];
    return;
  }
  int32_t v = number_at(at);
  switch (k) {
    case 0: music_volume = volume_value(v); break;
    case 1: sound_volume = volume_value(v); break;
    // Only themes 0 to 2 exist; anything else must never reach the theme loader.
    case 2: gfx_scheme = (v >= 0 && v <= 2) ? v : 0; break;
    case 4: set_flag_if_one(v, 0x01); break;
    case 5: set_flag_if_one(v, 0x02); break;
    case 6: set_flag_if_one(v, 0x04); break;
    case 7: set_flag_if_one(v, 0x08); break;
    case 8: set_flag_if_one(v, 0x10); break;
    case 9: mpResamplingMode = (v >= 0 && v <= 3) ? v : 1; break;
    case 10: mpReverbDepth = clamp(v, 0, 100); break;
    case 11: mpReverbDelay = clamp(v, 40, 200); break;
    case 12: mpBassAmount = clamp(v, 0, 100); break;
    case 13: mpBassRange = clamp(v, 10, 100); break;
    case 14: mpSurroundDepth = clamp(v, 0, 100); break;
    case 15: mpSurroundDelay = clamp(v, 5, 40); break;
  }
}

}  // namespace

void getConfigFolder(void) { configFolder = NULL; }

char *filename(const char *folder, const char *name, const char *ext) {
  if (folder)
    snprintf(fname_buf, sizeof fname_buf, "%s%s%c%s.%s", "", folder, '/', name, ext);
  else
    snprintf(fname_buf, sizeof fname_buf, "%s%s.%s", "", name, ext);
  return fname_buf;
}

long binfilesize(FILE *f) {
  if (!f) return 0;
  rewind(f);
  if (fseek(f, 0, SEEK_END) != 0) return 0;
  long n = ftell(f);
  if (fseek(f, 0, SEEK_SET) != 0 || n < 0) return 0;
  return n;
}

unsigned char *loadBINFile(const char *path, int32_t *size_out) {
  size_t n = 0;
  unsigned char *buf = io_read_file(path, &n);
  // An empty file, or one too large for the 32-bit size, is treated as unreadable.
  if (buf && (n == 0 || n > 0x7FFFFFFF)) {
    free(buf);
    buf = NULL;
  }
  if (buf && size_out) *size_out = (int32_t)n;
  return buf;
}

void loadConfig(void) {
  int32_t size = 0;
  unsigned char *data = loadBINFile(filename(configFolder, "zibo", "cfg"), &size);
  loadConfigMem(data, size);
  free(data);
}

void loadConfigMem(const unsigned char *data, int32_t size) {
  if (!data || size < 1) return;
  cfg_data = data;
  cfg_size = size;

  int32_t keys[8], joys[8];
  for (int i = 0; i < 8; i++) scan_binding(params[i], &keys[i], &joys[i]);

  if (size > 4)
    for (int32_t pos = 0; pos <= size - 5; pos++) apply_setting_at(pos);

  for (int i = 0; i < 8; i++) {
    int slot = slot_of_param(i);
    if (slot < 0) continue;
    key_buttons[slot] = keys[i];
    if (joys[i] >= 0) joy_buttons[slot] = joys[i];
  }

  cfg_data = NULL;
  cfg_size = 0;
}

void dumpKey(const char *name, int32_t key, FILE *f) {
  if (key >= 'a' && key <= 'z')
    fprintf(f, "k_%s=%c\n", name, (char)key);
  else
    fprintf(f, "k_%s=%d\n", name, (int)key);
}

namespace {

void write_config(FILE *f) {
  char pw[5];
  memcpy(pw, last_pw, 4);
  pw[4] = 0;
  fprintf(f, "mus_volume=%d\n", (int)music_volume);
  fprintf(f, "sfx_volume=%d\n", (int)sound_volume);
  fprintf(f, "gfx_scheme=%d\n", (int)gfx_scheme);
  fprintf(f, "last_pw=%s\n", pw);
  // Slots in the file's order: pause, action, up, down, left, right.
  static const int slots[6] = {4, 5, 0, 1, 2, 3};
  for (int i = 0; i < 6; i++) fprintf(f, "j_%s=%d\n", params[i + 1], (int)joy_buttons[slots[i]]);
  for (int i = 0; i < 6; i++) dumpKey(params[i + 1], key_buttons[slots[i]], f);
  fprintf(f, "mpFlagsOVERSAMPLING=%d\n", (mpFlags & 0x01) ? 1 : 0);
  fprintf(f, "mpResamplingMode=%d\n", (int)mpResamplingMode);
  fprintf(f, "mpFlagsNOISE_REDUCTION=%d\n", (mpFlags & 0x02) ? 1 : 0);
  fprintf(f, "mpFlagsREVERB=%d\n", (mpFlags & 0x04) ? 1 : 0);
  fprintf(f, "mpReverbDepth=%d\n", (int)mpReverbDepth);
  fprintf(f, "mpReverbDelay=%d\n", (int)mpReverbDelay);
  fprintf(f, "mpFlagsMEGABASS=%d\n", (mpFlags & 0x08) ? 1 : 0);
  fprintf(f, "mpBassAmount=%d\n", (int)mpBassAmount);
  fprintf(f, "mpBassRange=%d\n", (int)mpBassRange);
  fprintf(f, "mpFlagsSURROUND=%d\n", (mpFlags & 0x10) ? 1 : 0);
  fprintf(f, "mpSurroundDepth=%d\n", (int)mpSurroundDepth);
  fprintf(f, "mpSurroundDelay=%d\n", (int)mpSurroundDelay);
  int mode = zoom * 8 + (cfgbpp != 16 ? 4 : 0) + (double_scale ? 2 : 0) + (full_screen == 0 ? 1 : 0);
  fprintf(f, "gfxmode=%d\n", mode);
}

}  // namespace

void dumpConfig(void) {
  // Formatted in memory, then saved in one go so a failed write never leaves half a file.
  static char text[4096];
  FILE *f = fmemopen(text, sizeof text, "w");
  if (!f) return;
  write_config(f);
  long n = fflush(f) == 0 && !ferror(f) ? ftell(f) : -1;
  fclose(f);
  if (n < 0 || n >= (long)sizeof text) return;
  save_file(filename(configFolder, "zibo", "cfg"), text, (size_t)n);
}
