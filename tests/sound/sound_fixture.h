// Shared pieces of the sound tool tests: the built archive's entries, the game's sound
// names, files read whole, and the fixture that reads ./data/sfx.ksa of the build.
#ifndef ZIBO_SOUND_FIXTURE_H
#define ZIBO_SOUND_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winksa.h"

typedef std::vector<unsigned char> Bytes;

// Bytes of entry NAME.EXT of the sound archive; empty when it is missing.
Bytes entry(const char *name, const char *ext);

// The whole file at `path` as bytes; empty when it cannot be read.
Bytes read_file(const std::string &path);

// The whole file at `path` as text; empty when it cannot be read.
std::string slurp(const std::string &path);

// The folder for temporary files: $TMPDIR, else /tmp.
std::string temp_base(void);

// A new empty folder under temp_base(); remove_tree deletes it with everything in it.
std::string temp_dir(void);
void remove_tree(const std::string &dir);

// Entry names of the game's effects ("alarm" .. "walk") and musics ("menu" .. "intro"), in its order.
extern const std::vector<const char *> EFFECTS, TUNES;

class SoundData : public ::testing::Test {
 protected:
  void SetUp() override { closeArchives(); }  // read ./data/sfx.ksa of the build
};

#endif
