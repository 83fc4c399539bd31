// Resource archives: named, zlib-compressed entries in ./data/{gfx,sfx,maps}.ksa.
#ifndef ZIBO_WINKSA_H
#define ZIBO_WINKSA_H

#include <stdint.h>
#include <stdio.h>

// Little-endian values, as the archive, level, picture and effect headers store them.
inline uint32_t read_le32(const unsigned char *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint16_t read_le16(const unsigned char *p) { return (uint16_t)(p[0] | (p[1] << 8)); }

#define KSA_SLOTS 7
#define KSA_NAME_LEN 32

// One entry of an archive's table, 44 bytes as in the file.
struct KSAEntry {
  char name[KSA_NAME_LEN];  // "name.ext", NUL-terminated
  uint32_t offset;          // start of the packed data in the file
  uint32_t size;            // unpacked length
  uint32_t packed_size;     // packed length
};

extern const char *archives[KSA_SLOTS];  // slot names: "gfx", "sfx", "maps", then none
extern FILE *ksa_file[KSA_SLOTS];        // open archive file per slot, or null
extern int32_t ksa_count[KSA_SLOTS];     // entries in the slot's table, 0 when not loaded
extern KSAEntry *ksa_header[KSA_SLOTS];  // the slot's entry table, or null

// Opens every named archive under ./data and reads its table; missing ones stay empty.
void openArchives(void);
// Closes every archive and releases every table.
void closeArchives(void);
// Unpacked content of entry "name.ext" of archive index in a new malloc'd buffer (caller
// frees), its length in *size_out; null when missing, damaged or truncated.
unsigned char *loadKSAFile(int index, const char *name, const char *ext, int *size_out);

// Unpacked content of the slot's table entry number `entry` (0-based), as loadKSAFile.
unsigned char *loadKSAEntry(int index, int entry, int *size_out);
// Opens the slot's archive file if it is not open.
void openID(int index);
// Closes the slot's file (the table stays); the fclose result, or 0 when none was open.
int closeID(int index);
// Loads the slot's table if not loaded: 0 when loaded (now or before), 1 on failure.
int loadKSAHeader(int index);
// Closes the slot's file and releases its table.
void closeKSA(int index);
// zlib uncompress with *dest_len as capacity; the produced length goes back to *dest_len.
int uncompressKSA(unsigned char *dest, unsigned long *dest_len, const unsigned char *source, unsigned long source_len);

// Path of the slot's archive file ("./data/gfx.ksa"), or null for a slot without a name.
const char *ksa_path(int index);

#endif
