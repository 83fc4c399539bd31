// Writing the game's KSA archives, shared by ksatool and the level editor's pack builder.
#ifndef ZIBO_KSA_WRITE_H
#define ZIBO_KSA_WRITE_H

#include <stddef.h>

#include <string>
#include <vector>

struct KsaItem {
  std::string name;  // "name.ext", cut to the table's 31 characters
  std::vector<unsigned char> data;
};

enum KsaWriteResult { KSA_WRITTEN, KSA_COMPRESS_FAILED, KSA_WRITE_FAILED };

// Packs 1..256 items at best zlib compression into the archive at path, written beside it and
// renamed so a failure leaves no half archive; on KSA_COMPRESS_FAILED *bad is the item's index,
// on KSA_WRITE_FAILED errno says why.
KsaWriteResult ksa_write(const char *path, const std::vector<KsaItem> &items, size_t *bad);

#endif
