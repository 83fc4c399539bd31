// Level packs: a folder of level sources compiled into a levels archive in which they are
// levels 1 to N of the normal set; every other entry is the shipped one.
#ifndef ZIBO_PACK_H
#define ZIBO_PACK_H

#define PACK_MAX 48  // levels of the normal set

#include <string>

// The optional pack.txt of a pack folder: "name: ..." and "author: ..." lines.
struct PackInfo {
  std::string name, author;
};

// Reads dir/pack.txt (printable characters only); empty fields when absent.
PackInfo pack_info(const char *dir);
// "NAME by AUTHOR" of the pack the level file lies in, "" when its folder has no named pack.
std::string pack_caption(const char *level_path);

// Builds the archive out from the level files of dir (named NUMBER...txt, in the order of
// their numbers) over the shipped levels archive base: the pack's levels are the whole
// normal set (1 to N), with their tile sets in "tilesets.txt"; the other entries are the
// shipped ones. Refuses (1, nothing written) a pack with a source that does not parse, a
// level no route wins in time, more than PACK_MAX levels or none; messages go to stderr.
// 0 on success.
int pack_levels(const char *dir, const char *base, const char *out);

#endif
