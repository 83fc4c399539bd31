/*
 * Gives the sound tests their data: archive entries copied out of loadKSAFile's buffer, whole
 * files read through io_read_file, and scratch folders under $TMPDIR or /tmp. The effect and tune
 * name lists are built once, when the program starts.
 */
#include "sound_fixture.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include "io/io.h"
#include "platform/winksa.h"
#include "system/sound.h"

Bytes entry(const char *name, const char *ext) {
  int size = 0;
  unsigned char *p = loadKSAFile(1, name, ext, &size);
  Bytes out;
  // A null result leaves the bytes empty.
  if (p) out.assign(p, p + size);
  free(p);
  return out;
}

Bytes read_file(const std::string &path) {
  Bytes out;
  io_read_file(path, &out);
  return out;
}

std::string slurp(const std::string &path) {
  Bytes b = read_file(path);
  return std::string(b.begin(), b.end());
}

std::string temp_base(void) {
  const char *t = getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

std::string temp_dir(void) {
  std::string tmpl = temp_base() + "/zibo-sound-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  // If mkdtemp fails, the base folder itself is returned, and remove_tree will not delete it.
  return mkdtemp(buf.data()) ? buf.data() : temp_base();
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

void remove_tree(const std::string &dir) {
  // FTW_DEPTH removes each folder's contents before the folder; FTW_PHYS does not follow symbolic
  // links.
  if (dir != temp_base()) nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

static std::vector<const char *> entry_names(const char *const *names, int count) {
  std::vector<const char *> out;
  for (int i = 0; i < count; i++) out.push_back(sound_entry_name(names[i]));
  return out;
}

const std::vector<const char *> EFFECTS = entry_names(snd_names, SFX_COUNT);
const std::vector<const char *> TUNES = entry_names(mus_names, MUSIC_COUNT);
