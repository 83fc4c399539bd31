// Configuration file and the small file layer.
#include "system/config.h"

#include <stdlib.h>

char *configFolder = NULL;
char fname_buf[1024];
const char *params[8] = {"jump", "pause", "action", "up", "down", "left", "right", ""};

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
  FILE *f = fopen(path, "rb");
  if (!f) return NULL;
  long n = binfilesize(f);
  unsigned char *buf = n > 0 ? (unsigned char *)malloc((size_t)n) : NULL;
  if (buf && fread(buf, 1, (size_t)n, f) != (size_t)n) {
    free(buf);
    buf = NULL;
  }
  fclose(f);
  if (buf && size_out) *size_out = (int32_t)n;
  return buf;
}

void loadConfig(void) {}
void dumpKey(const char *name, int32_t key, FILE *f) {
  if (key >= 'a' && key <= 'z')
    fprintf(f, "k_%s=%c\n", name, (char)key);
  else
    fprintf(f, "k_%s=%d\n", name, (int)key);
}
void dumpConfig(void) {}
