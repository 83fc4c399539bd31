// The archive layout: "KSA", count - 1, 44-byte table entries, then the zlib streams.
#include "ksa_write.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <zlib.h>

#include "platform/winksa.h"

namespace {

// Appends x least significant byte first, the byte order of every number in the entry table.
void put_le32(std::vector<unsigned char> *v, uint32_t x) {
  for (int i = 0; i < 4; i++) v->push_back((unsigned char)(x >> (8 * i)));
}

}  // namespace

KsaWriteResult ksa_write(const char *path, const std::vector<KsaItem> &items, size_t *bad) {
  std::vector<std::vector<unsigned char>> packed(items.size());
  for (size_t i = 0; i < items.size(); i++) {
    uLongf len = compressBound(items[i].data.size());
    packed[i].resize(len);
    if (compress2(packed[i].data(), &len, items[i].data.data(), items[i].data.size(), Z_BEST_COMPRESSION) != Z_OK) {
      *bad = i;
      return KSA_COMPRESS_FAILED;
    }
    packed[i].resize(len);
  }
  // The fourth byte stores the item count minus one, so 1 to 256 items fit in one byte, e.g. 256
  // items are stored as 255.
  std::vector<unsigned char> out = {'K', 'S', 'A', (unsigned char)(items.size() - 1)};
  // The first stream starts after the 4-byte head and one 44-byte entry per item, e.g. 3 items put
  // it at 4 + 132 = 136.
  uint32_t offset = 4 + 44u * (uint32_t)items.size();
  for (size_t i = 0; i < items.size(); i++) {
    char name[KSA_NAME_LEN] = {0};
    // The array starts zeroed and snprintf stops at KSA_NAME_LEN - 1 characters, so every name
    // field is padded with zeros and ends in one.
    snprintf(name, sizeof name, "%s", items[i].name.c_str());
    out.insert(out.end(), name, name + KSA_NAME_LEN);
    put_le32(&out, offset);
    put_le32(&out, (uint32_t)items[i].data.size());
    put_le32(&out, (uint32_t)packed[i].size());
    // Each offset grows by the packed size alone, matching the order in which the streams are
    // appended below.
    offset += (uint32_t)packed[i].size();
  }
  for (auto &p : packed) out.insert(out.end(), p.begin(), p.end());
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
