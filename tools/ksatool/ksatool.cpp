// ksatool: list, read, pack and unpack the game's KSA archives.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "io/io.h"
#include "io/ksa_write.h"
#include "platform/winksa.h"

namespace {

// The usage names the command as it was started (zibo-ksatool when installed).
const char *self = "ksatool";

// Errors print to stderr and return 2; --help prints the same text to stdout and returns 0.
int usage(FILE *to = stderr) {
  fprintf(to,
          "usage: %s list ARCHIVE\n"
          "       %s cat INDEX NAME EXT     (reads ./data like the game)\n"
          "       %s pack ARCHIVE FILE...\n"
          "       %s extract ARCHIVE DIR\n",
          self, self, self, self);
  return to == stderr ? 2 : 0;
}

// Only '/' counts as a separator, so an entry is named after the last part of the path.
const char *base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Uses the game's own reader on one archive file by putting it in slot 0.
bool open_as_slot(const char *path) {
  // Closes any archives that are still open before slot 0 is reused; succeeds only when the file
  // opens and its header loads.
  closeArchives();
  ksa_file[0] = fopen(path, "rb");
  if (!ksa_file[0]) return false;
  return loadKSAHeader(0) == 0;
}

int cmd_list(const char *path) {
  if (!open_as_slot(path)) {
    fprintf(stderr, "ksatool: %s is not a readable archive\n", path);
    return 1;
  }
  for (int i = 0; i < ksa_count[0]; i++) {
    const KSAEntry &e = ksa_header[0][i];
    // One line per entry: name, unpacked size, packed size, then the stream's offset in the file.
    printf("%s %u %u %u\n", e.name, e.size, e.packed_size, e.offset);
  }
  closeArchives();
  return 0;
}

int cmd_cat(const char *index, const char *name, const char *ext) {
  openArchives();
  int size = 0;
  // atoi reads a non-number as 0, so such an index picks the first archive; a missing entry ends
  // with status 1 and no message.
  unsigned char *data = loadKSAFile(atoi(index), name, ext, &size);
  closeArchives();
  if (!data) return 1;
  fwrite(data, 1, (size_t)size, stdout);
  free(data);
  return 0;
}

int cmd_pack(const char *archive, int nfiles, char **files) {
  // The limit matches the single count byte that ksa_write stores.
  if (nfiles < 1 || nfiles > 256) {
    fprintf(stderr, "ksatool: an archive holds 1 to 256 files, not %d\n", nfiles);
    return 2;
  }
  std::vector<KsaItem> items((size_t)nfiles);
  for (int i = 0; i < nfiles; i++) {
    items[i].name = base_name(files[i]);
    // Empty names are rejected here as well, even though the message mentions only length.
    if (items[i].name.size() > KSA_NAME_LEN - 1 || items[i].name.empty()) {
      fprintf(stderr, "ksatool: entry name '%s' is longer than %d characters\n", items[i].name.c_str(),
              KSA_NAME_LEN - 1);
      return 2;
    }
    if (!io_read_file(files[i], &items[i].data)) {
      fprintf(stderr, "ksatool: cannot read %s: %s\n", files[i], strerror(errno));
      return 2;
    }
  }
  size_t bad = 0;
  KsaWriteResult r = ksa_write(archive, items, &bad);
  if (r == KSA_COMPRESS_FAILED) {
    // items runs parallel to files, so the index ksa_write gives back names the file that failed.
    fprintf(stderr, "ksatool: cannot compress %s\n", files[bad]);
    return 2;
  }
  if (r == KSA_WRITE_FAILED) {
    fprintf(stderr, "ksatool: cannot write %s: %s\n", archive, strerror(errno));
    return 2;
  }
  return 0;
}

int cmd_extract(const char *path, const char *dir) {
  if (!open_as_slot(path)) {
    fprintf(stderr, "ksatool: %s is not a readable archive\n", path);
    return 1;
  }
  // The result is ignored: an existing directory is fine, and if it cannot be made, each fopen
  // below fails and sets status.
  mkdir(dir, 0755);
  int status = 0;
  for (int i = 0; i < ksa_count[0]; i++) {
    std::string full = ksa_header[0][i].name;
    // Entry names come from the archive: never let one reach outside DIR.
    if (full.empty() || full.find('/') != std::string::npos || full == "." || full == "..") {
      fprintf(stderr, "ksatool: skipping unsafe entry name '%s'\n", full.c_str());
      // The loop goes on, so the remaining entries are still extracted and only the exit status
      // shows the skip.
      status = 1;
      continue;
    }
    int size = 0;
    unsigned char *data = loadKSAEntry(0, i, &size);
    if (!data) {
      fprintf(stderr, "ksatool: entry %s is damaged\n", full.c_str());
      status = 1;
      continue;
    }
    std::string out = std::string(dir) + "/" + full;
    FILE *f = fopen(out.c_str(), "wb");
    // A failed open or short write only marks the status; the remaining entries are still written.
    if (!f || fwrite(data, 1, (size_t)size, f) != (size_t)size) status = 1;
    if (f) fclose(f);
    free(data);
  }
  closeArchives();
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  // The argc check guards argv[0], which may be null when argc is 0.
  if (argc > 0 && argv[0][0]) self = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  if (cmd == "--help") return usage(stdout);
  if (cmd == "list" && argc == 3) return cmd_list(argv[2]);
  if (cmd == "cat" && argc == 5) return cmd_cat(argv[2], argv[3], argv[4]);
  // The file count may be 0 here; cmd_pack rejects it with its own message.
  if (cmd == "pack" && argc >= 3) return cmd_pack(argv[2], argc - 3, argv + 3);
  if (cmd == "extract" && argc == 4) return cmd_extract(argv[2], argv[3]);
  // Unknown commands and wrong argument counts end with usage and status 2.
  return usage();
}
