// Archive reader: the table and every entry of an archive file given as bytes. The
// archive is opened through a memory stream, so the reader's own file code runs.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/winksa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  closeArchives();
  if (size == 0) return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f) return 0;
  ksa_file[1] = f;
  if (loadKSAHeader(1) == 0) {
    for (int i = 0; i < ksa_count[1] && i < 64; i++) {
      int n = 0;
      unsigned char *e = loadKSAEntry(1, i, &n);
      free(e);
    }
    // Look-up by name, as the game does, of the first entry's name.
    char name[KSA_NAME_LEN];
    memcpy(name, ksa_header[1][0].name, sizeof name);
    char *dot = strrchr(name, '.');
    if (dot) {
      *dot = 0;
      int n = 0;
      free(loadKSAFile(1, name, dot + 1, &n));
    }
  }
  closeArchives();
  return 0;
}
