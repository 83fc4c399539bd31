// Whole-file reading and shell commands.
#include "io/io.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

namespace {

// Appends the rest of the stream to out; false on a read error.
template <typename Buffer>
bool read_stream(FILE *f, Buffer *out) {
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  return !ferror(f);
}

template <typename Buffer>
bool read_into(const char *path, Buffer *out) {
  // Cleared first, so a file that cannot be opened also leaves *out empty.
  out->clear();
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  bool ok = read_stream(f, out);
  fclose(f);
  if (!ok) out->clear();
  return ok;
}

}  // namespace

unsigned char *io_read_file(const char *path, size_t *size_out) {
  std::vector<unsigned char> data;
  if (!path || !read_into(path, &data)) return nullptr;
  // One extra byte for the trailing zero: an empty file still gets a one-byte buffer holding 0.
  unsigned char *buf = (unsigned char *)malloc(data.size() + 1);
  if (!buf) return nullptr;
  // Skipped when empty, since data() may then be null.
  if (!data.empty()) memcpy(buf, data.data(), data.size());
  buf[data.size()] = 0;
  if (size_out) *size_out = data.size();
  return buf;
}

bool io_read_file(const std::string &path, std::vector<unsigned char> *out) { return read_into(path.c_str(), out); }

bool io_read_file(const std::string &path, std::string *out) { return read_into(path.c_str(), out); }

int io_run(const std::string &command, std::string *output) {
  if (output) output->clear();
  FILE *p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::string text;
  read_stream(p, &text);
  int status = pclose(p);
  if (output) *output = text;
  // A command that exits with 3 gives 3; one ended by a signal, or a failing pclose, gives -1.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
