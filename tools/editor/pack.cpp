// Level packs.
#include "pack.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/map_data.h"
#include "ksa_write.h"
#include "level_rules.h"
#include "level_src.h"
#include "platform/winksa.h"
#include "verdict.h"

namespace {

// Every entry of an archive, read with the game's own reader (slot 2, where levels live).
bool read_archive(const char *path, std::vector<KsaItem> *out) {
  closeArchives();
  ksa_file[2] = fopen(path, "rb");
  if (!ksa_file[2] || loadKSAHeader(2) != 0) {
    closeArchives();
    return false;
  }
  bool ok = true;
  for (int i = 0; i < ksa_count[2] && ok; i++) {
    int size = 0;
    unsigned char *data = loadKSAEntry(2, i, &size);
    if (!data) {
      ok = false;
      break;
    }
    out->push_back(KsaItem{ksa_header[2][i].name, std::vector<unsigned char>(data, data + size)});
    free(data);
  }
  closeArchives();
  return ok;
}

std::vector<std::string> sources_in(const char *dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir);
  if (!d) return names;
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0 && n[0] != '.') names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// A route that wins the level within its time: the source's own, else one the search finds.
bool winning_route(const LevelSource &l, std::string *why) {
  Board b;
  board_from_level(&b, l);
  Replay rp = replay_solution(l, l.solution);
  bool won = rp.result == MOVE_WON && rp.moves_done == (int)l.solution.size();
  int frames = rp.frames;
  if (!won) {
    SolveStats st = solve_level(b, verdict_budget);
    if (st.solved == 0) {
      std::string r = verdict_simple_reason(l);
      *why = "cannot be won" + (r.empty() ? std::string() : " (" + r + ")");
      return false;
    }
    if (st.solved < 0) {
      *why = "no route found within the search budget; save it from the editor with a route";
      return false;
    }
    frames = replay_solution(l, st.moves).frames;
  }
  if (solution_seconds(frames) > usable_seconds(b.limit)) {
    *why = "its route takes longer than the time limit";
    return false;
  }
  return true;
}

}  // namespace

int pack_levels(const char *dir, const char *base, const char *out) {
  std::vector<std::string> names = sources_in(dir);
  if (names.empty()) {
    fprintf(stderr, "zibo-edit: no level sources (*.txt) in %s\n", dir);
    return 1;
  }
  if (names.size() > PACK_MAX) {
    fprintf(stderr, "zibo-edit: %s holds %zu levels; a pack holds at most %d\n", dir, names.size(), PACK_MAX);
    return 1;
  }
  std::vector<KsaItem> entries;
  if (!read_archive(base, &entries)) {
    fprintf(stderr, "zibo-edit: cannot read the shipped levels %s\n", base);
    return 1;
  }
  int failed = 0;
  for (size_t i = 0; i < names.size(); i++) {
    std::string path = std::string(dir) + "/" + names[i], err, why;
    LevelSource l;
    if (!load_level_source(path.c_str(), &l, &err)) {
      fprintf(stderr, "zibo-edit: %s\n", err.c_str());
      failed = 1;
      continue;
    }
    if (!winning_route(l, &why)) {
      fprintf(stderr, "zibo-edit: %s: %s\n", path.c_str(), why.c_str());
      failed = 1;
      continue;
    }
    char name[KSA_NAME_LEN];
    level_entry_name(name, sizeof name - 4, (int)i + 1, 0);
    strcat(name, ".zbl");
    std::vector<unsigned char> bytes(LV_FILE_SIZE);
    level_to_bytes(l, bytes.data());
    bool found = false;
    for (KsaItem &e : entries)
      if (e.name == name) {
        e.data = bytes;
        found = true;
      }
    if (!found) entries.push_back(KsaItem{name, bytes});
    printf("level %zu: %s (%s)\n", i + 1, l.title.c_str(), names[i].c_str());
  }
  if (failed) {
    fprintf(stderr, "zibo-edit: pack not written\n");
    return 1;
  }
  size_t bad = 0;
  if (ksa_write(out, entries, &bad) != KSA_WRITTEN) {
    fprintf(stderr, "zibo-edit: cannot write %s: %s\n", out, strerror(errno));
    return 1;
  }
  return 0;
}
