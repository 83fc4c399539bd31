// Level packs: a folder of level sources compiled into a levels archive in which they are
// levels 1 to N of the normal set; every other entry is the shipped one.
#ifndef ZIBO_PACK_H
#define ZIBO_PACK_H

#define PACK_MAX 48  // levels of the normal set

// Builds the archive out from the *.txt sources of dir (in name order) over the entries
// of the shipped levels archive base. Refuses (1, nothing written) a pack with a source
// that does not parse, a level no route wins in time, more than PACK_MAX sources or none;
// messages go to stderr. 0 on success.
int pack_levels(const char *dir, const char *base, const char *out);

#endif
