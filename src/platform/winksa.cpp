// Resource archives. Every length an archive states is checked against the file and the
// buffers before it is used, so a truncated or damaged archive only makes loads fail.
#include "platform/winksa.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// Slot names by index. A null name leaves its slot without a path, so openArchives and ksa_path
// skip it.
const char *archives[KSA_SLOTS] = {"gfx", "sfx", "maps", nullptr, nullptr, nullptr, nullptr};
FILE *ksa_file[KSA_SLOTS];
int32_t ksa_count[KSA_SLOTS];
KSAEntry *ksa_header[KSA_SLOTS];

namespace {

// ksa_path writes into this one static buffer, so each call overwrites the path the previous call
// returned.
char path_buf[1024];

bool valid_slot(int index) { return index >= 0 && index < KSA_SLOTS; }

// Puts the read position back where it was after measuring. Gives -1 when seeking to the end
// fails.
long file_length(FILE *f) {
  long here = ftell(f);
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  long len = ftell(f);
  fseek(f, here, SEEK_SET);
  return len;
}

// Reads the slot's table: 0 on success, 1 on failure. A table cut short fails.
int read_table(int index) {
  FILE *f = ksa_file[index];
  if (!f) return 1;
  unsigned char head[4];
  if (fseek(f, 0, SEEK_SET) != 0 || fread(head, 1, 4, f) != 4 || head[0] != 'K' || head[1] != 'S' || head[2] != 'A') {
    // A file with the wrong magic is closed and its slot cleared, so a later openID opens it
    // afresh.
    fclose(f);
    ksa_file[index] = nullptr;
    return 1;
  }
  // The fourth header byte stores the count minus one, so a table has 1 to 256 records. For
  // example, byte 2 gives 3 records of 44 bytes each.
  int count = head[3] + 1;
  ksa_count[index] = count;
  KSAEntry *table = (KSAEntry *)malloc((size_t)count * sizeof(KSAEntry));
  if (!table) return 1;
  for (int i = 0; i < count; i++) {
    unsigned char rec[44];
    // A short read frees the partial table and zeroes the count. The header stays null, so
    // loadKSAHeader can try again.
    if (fread(rec, 1, sizeof rec, f) != sizeof rec) {
      free(table);
      ksa_count[index] = 0;
      return 1;
    }
    memcpy(table[i].name, rec, KSA_NAME_LEN);
    // The last name byte is forced to NUL, so a name filling all 32 bytes still ends inside the
    // field for strcmp.
    table[i].name[KSA_NAME_LEN - 1] = '\0';
    // Offset, size and packed size follow the name as little-endian words at bytes 32, 36 and 40.
    table[i].offset = read_le32(rec + 32);
    table[i].size = read_le32(rec + 36);
    table[i].packed_size = read_le32(rec + 40);
  }
  ksa_header[index] = table;
  return 0;
}

// Largest output a zlib stream of packed bytes can give (deflate tops out near 1032:1).
uint64_t max_unpacked(uint32_t packed) { return (uint64_t)packed * 1032u + 64u; }

}  // namespace

const char *ksa_path(int index) {
  if (!valid_slot(index) || !archives[index]) return nullptr;
  // For example, slot 1 gives "./data/sfx.ksa".
  snprintf(path_buf, sizeof path_buf, "%s%c%s.ksa", "./data", '/', archives[index]);
  return path_buf;
}

void openID(int index) {
  // A file that is already open is kept, so repeated calls open each slot at most once.
  if (!valid_slot(index) || ksa_file[index]) return;
  const char *path = ksa_path(index);
  if (path) ksa_file[index] = fopen(path, "rb");
}

int closeID(int index) {
  if (!valid_slot(index) || !ksa_file[index]) return 0;
  int r = fclose(ksa_file[index]);
  ksa_file[index] = nullptr;
  return r;
}

int loadKSAHeader(int index) {
  if (!valid_slot(index)) return 1;
  if (ksa_header[index]) return 0;
  // read_table needs the open file. If fopen failed, it returns 1.
  openID(index);
  return read_table(index);
}

void closeKSA(int index) {
  if (!valid_slot(index)) return;
  closeID(index);
  free(ksa_header[index]);
  ksa_header[index] = nullptr;
  ksa_count[index] = 0;
}

void openArchives(void) {
  for (int i = 0; i < KSA_SLOTS; i++) {
    // Every slot starts empty, so unnamed or failing slots keep a zero count and a null table.
    ksa_count[i] = 0;
    ksa_header[i] = nullptr;
    ksa_file[i] = nullptr;
    if (!archives[i]) continue;
    openID(i);
    read_table(i);
  }
}

void closeArchives(void) {
  for (int i = 0; i < KSA_SLOTS; i++) closeKSA(i);
}

int uncompressKSA(unsigned char *dest, unsigned long *dest_len, const unsigned char *source, unsigned long source_len) {
  uLongf len = *dest_len;
  int status = uncompress(dest, &len, source, source_len);
  *dest_len = len;
  return status;
}

unsigned char *loadKSAEntry(int index, int entry, int *size_out) {
  if (!valid_slot(index) || !ksa_header[index] || entry < 0 || entry >= ksa_count[index]) return nullptr;
  const KSAEntry *e = &ksa_header[index][entry];
  // Reopens the file if closeID closed it after the table was loaded.
  openID(index);
  FILE *f = ksa_file[index];
  if (!f) return nullptr;
  // The packed bytes must lie inside the file and be able to unpack to `size`.
  long flen = file_length(f);
  // The sum is done in 64 bits, so it cannot wrap. Offset 0xFFFFFFF0 plus 0x20 compares as
  // 0x100000010.
  if (flen < 0 || (uint64_t)e->offset + e->packed_size > (uint64_t)flen) return nullptr;
  // For example, a packed size of 100 allows at most 103264 unpacked bytes.
  if (e->size > INT_MAX || e->size > max_unpacked(e->packed_size)) return nullptr;
  if (fseek(f, (long)e->offset, SEEK_SET) != 0) return nullptr;
  // At least one byte is allocated, so an empty entry still gets a buffer rather than null.
  unsigned char *packed = (unsigned char *)malloc(e->packed_size ? e->packed_size : 1);
  unsigned char *out = (unsigned char *)malloc(e->size ? e->size : 1);
  if (!packed || !out) {
    free(packed);
    free(out);
    return nullptr;
  }
  unsigned long out_len = e->size;
  bool ok = fread(packed, 1, e->packed_size, f) == e->packed_size &&
            uncompressKSA(out, &out_len, packed, e->packed_size) == Z_OK && out_len == e->size;
  free(packed);
  if (!ok) {
    free(out);
    return nullptr;
  }
  // out_len equals size, which is at most INT_MAX here, so it fits.
  if (size_out) *size_out = (int)out_len;
  return out;
}

unsigned char *loadKSAFile(int index, const char *name, const char *ext, int *size_out) {
  if (!valid_slot(index) || !name || !ext) return nullptr;
  char key[256];
  int keylen = snprintf(key, sizeof key, "%s.%s", name, ext);
  // The key must fit in 31 characters plus its NUL, as every stored name does.
  if (keylen < 0 || keylen > KSA_NAME_LEN - 1) return nullptr;
  if (!ksa_header[index] && loadKSAHeader(index) != 0) return nullptr;
  // With duplicate names, the first entry in the table wins.
  for (int i = 0; i < ksa_count[index]; i++)
    if (strcmp(ksa_header[index][i].name, key) == 0) return loadKSAEntry(index, i, size_out);
  return nullptr;
}
