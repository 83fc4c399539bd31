// The archive layout: "KSA", count - 1, 44-byte table entries, then the zlib streams.
#include "io/ksa_write.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>

namespace {

const size_t NAME_FIELD = 32;  // bytes of a table entry's name

void put_le32(std::vector<unsigned char> *v, uint32_t x) {
  for (int i = 0; i < 4; i++) v->push_back((unsigned char)(x >> (8 * i)));
}

// ksa_pack with names cut to name_max bytes.
bool pack(const std::vector<KsaItem> &items, int level, size_t name_max, std::vector<unsigned char> *out, size_t *bad) {
  std::vector<std::vector<unsigned char>> packed(items.size());
  for (size_t i = 0; i < items.size(); i++) {
    uLongf len = compressBound(items[i].data.size());
    packed[i].resize(len);
    if (compress2(packed[i].data(), &len, items[i].data.data(), items[i].data.size(), level) != Z_OK) {
      if (bad) *bad = i;
      return false;
    }
    packed[i].resize(len);
  }
  *out = {'K', 'S', 'A', (unsigned char)(items.size() - 1)};
  uint32_t offset = 4 + 44u * (uint32_t)items.size();
  for (size_t i = 0; i < items.size(); i++) {
    char name[NAME_FIELD] = {0};
    // A full field keeps no terminating zero: the table's layout, not a C string.
    std::copy_n(items[i].name.begin(), std::min(items[i].name.size(), name_max), name);
    out->insert(out->end(), name, name + NAME_FIELD);
    put_le32(out, offset);
    put_le32(out, (uint32_t)items[i].data.size());
    put_le32(out, (uint32_t)packed[i].size());
    offset += (uint32_t)packed[i].size();
  }
  for (auto &p : packed) out->insert(out->end(), p.begin(), p.end());
  return true;
}

}  // namespace

bool ksa_pack(const std::vector<KsaItem> &items, int level, std::vector<unsigned char> *out, size_t *bad) {
  return pack(items, level, NAME_FIELD, out, bad);
}

KsaWriteResult ksa_write(const char *path, const std::vector<KsaItem> &items, size_t *bad) {
  std::vector<unsigned char> out;
  if (!pack(items, Z_BEST_COMPRESSION, NAME_FIELD - 1, &out, bad)) return KSA_COMPRESS_FAILED;
  std::string tmp = std::string(path) + ".tmp";
  FILE *f = fopen(tmp.c_str(), "wb");
  bool ok = f && fwrite(out.data(), 1, out.size(), f) == out.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), path) != 0) {
    int why = errno;  // the caller reports it; removing the leftover must not change it
    remove(tmp.c_str());
    errno = why;
    return KSA_WRITE_FAILED;
  }
  return KSA_WRITTEN;
}
