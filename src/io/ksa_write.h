// Writing the game's KSA archives: ksatool, the level editor's pack builder and the tests
// that need archives of their own.
#ifndef ZIBO_KSA_WRITE_H
#define ZIBO_KSA_WRITE_H

#include <stddef.h>

#include <string>
#include <vector>

struct KsaItem {
  std::string name;  // "name.ext"; the table keeps the first 32 bytes
  std::vector<unsigned char> data;
};

enum KsaWriteResult { KSA_WRITTEN, KSA_COMPRESS_FAILED, KSA_WRITE_FAILED };

// The bytes of an archive of 1..256 items: "KSA", the count less one, a 44-byte table
// entry per item (name field of 32 bytes, offset, size, packed size, little-endian), then
// each item's zlib stream at the given level. A name of 32 bytes or more fills the field
// with no terminating zero (the game's reader refuses such entries); ksa_write cuts names
// so that this never happens. False when an item does not compress: *bad is its index.
bool ksa_pack(const std::vector<KsaItem> &items, int level, std::vector<unsigned char> *out, size_t *bad);
// Packs 1..256 items at best compression into the archive at path, names cut to 31
// characters, written beside it and renamed so a failure leaves no half archive; on
// KSA_COMPRESS_FAILED *bad is the item's index, on KSA_WRITE_FAILED errno says why.
KsaWriteResult ksa_write(const char *path, const std::vector<KsaItem> &items, size_t *bad);

#endif
