// Level packs.
#include "pack.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ctype.h>

#include <algorithm>
#include <fstream>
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
  // The game's reader keeps its state in the global slot 2 tables, so any archive open there is
  // closed first, and the slot is closed again on every way out.
  closeArchives();
  ksa_file[2] = fopen(path, "rb");
  if (!ksa_file[2] || loadKSAHeader(2) != 0) {
    closeArchives();
    return false;
  }
  bool ok = true;
  // Reading stops at the first entry that cannot be loaded; the entries read before it stay in
  // out, but the false return tells the caller to drop them.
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

// Level files are named by their place in the pack: a number, then anything, then ".txt"
// ("01-first.txt", "2 corners.txt"). Other files (a README, pack.txt) are not levels.
int level_file_number(const std::string &n) {
  // A name counts only if it is longer than ".txt", ends in ".txt" and starts with a digit; atoi
  // reads the leading digits, so "01-first.txt" gives 1, while "0.txt" gives 0 and is not a level.
  if (n.size() <= 4 || n.compare(n.size() - 4, 4, ".txt") != 0 || !isdigit((unsigned char)n[0])) return 0;
  return atoi(n.c_str()) > 0 ? atoi(n.c_str()) : 0;
}

// Returns the level file names in number order; others, when given, collects every other ".txt"
// name except pack.txt. An unreadable dir gives an empty list.
std::vector<std::string> sources_in(const char *dir, std::vector<std::string> *others) {
  std::vector<std::string> names;
  DIR *d = opendir(dir);
  if (!d) return names;
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    // Skips ".", ".." and hidden files.
    if (n[0] == '.') continue;
    if (level_file_number(n))
      names.push_back(n);
    else if (others && n != "pack.txt" && n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0)
      others->push_back(n);
  }
  closedir(d);
  // In the order of their numbers, so that 2 comes before 10.
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    int na = level_file_number(a), nb = level_file_number(b);
    // Names sharing a number fall back to plain name order, so "2a.txt" comes before "2b.txt".
    return na != nb ? na < nb : a < b;
  });
  return names;
}

// Keeps only printable ASCII (32 to 126), then trims spaces at both ends: "  Tiles\t " becomes
// "Tiles", and an all-space text becomes "".
std::string clean(const std::string &text) {
  std::string out;
  for (unsigned char c : text)
    if (c >= 32 && c < 127) out += (char)c;
  size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
  return a == std::string::npos ? "" : out.substr(a, b - a + 1);
}

// A route that wins the level within its time: the source's own, else one the search finds.
bool winning_route(const LevelSource &l, std::string *why, std::string *note) {
  Board b;
  board_from_level(&b, l);
  std::string plain = verdict_simple_reason(l);
  if (!plain.empty()) {
    // The lowercased reason reads as, e.g., "cannot be won (no start)".
    for (char &c : plain) c = (char)tolower((unsigned char)c);
    *why = "cannot be won (" + plain + ")";
    return false;
  }
  Replay rp = replay_solution(l, l.solution);
  // The source's route counts only if it wins and no move of it is left unplayed.
  bool won = rp.result == MOVE_WON && rp.moves_done == (int)l.solution.size();
  int frames = rp.frames;
  // The note is set only when the source has a route that fails; a source with no route goes to
  // the search silently.
  if (!won && !l.solution.empty()) *note = "its solution: line does not win it; a route found by search is used";
  if (!won) {
    // solved 0 means the search proved no route wins; a negative value means it spent its budget
    // first.
    SolveStats st = solve_level(b, verdict_budget);
    if (st.solved == 0) {
      *why = "cannot be won (every route strands a tile)";
      return false;
    }
    if (st.solved < 0) {
      *why = "no route found within the search budget; save it from the editor with a route";
      return false;
    }
    // The found route is replayed so that its time is measured in frames, the same way as the
    // source's route.
    frames = replay_solution(l, st.moves).frames;
  }
  // Both kinds of route must fit the usable time of the board's limit.
  if (solution_seconds(frames) > usable_seconds(b.limit)) {
    *why = "its route takes longer than the time limit";
    return false;
  }
  return true;
}

}  // namespace

PackInfo pack_info(const char *dir) {
  PackInfo info;
  std::ifstream f(std::string(dir) + "/pack.txt");
  std::string line;
  while (std::getline(f, line)) {
    // A later "name:" or "author:" line overrides an earlier one, and each field is cut to 40
    // characters. A missing pack.txt leaves both fields empty.
    if (line.compare(0, 5, "name:") == 0) info.name = clean(line.substr(5)).substr(0, 40);
    if (line.compare(0, 7, "author:") == 0) info.author = clean(line.substr(7)).substr(0, 40);
  }
  return info;
}

std::string pack_caption(const char *level_path) {
  std::string p = level_path, dir = ".";
  size_t slash = p.find_last_of('/');
  // The folder is "." when the path has no slash and "/" when the only slash is the first
  // character; "packs/a/01.txt" gives "packs/a".
  if (slash != std::string::npos) dir = slash ? p.substr(0, slash) : "/";
  PackInfo info = pack_info(dir.c_str());
  if (info.name.empty()) return "";
  return info.author.empty() ? info.name : info.name + " by " + info.author;
}

int pack_levels(const char *dir, const char *base, const char *out) {
  std::vector<std::string> others;
  std::vector<std::string> names = sources_in(dir, &others);
  if (names.empty()) {
    fprintf(stderr, "zibo-edit: no level sources in %s (level files are named NUMBER...txt, e.g. 01-start.txt)\n", dir);
    return 1;
  }
  // Stray ".txt" files are only warned about; they do not stop the build.
  for (const std::string &n : others)
    fprintf(stderr, "zibo-edit: %s is not a level (level files start with their number, e.g. 01-start.txt)\n",
            clean(n).c_str());
  if (names.size() > PACK_MAX) {
    fprintf(stderr, "zibo-edit: %s holds %zu levels; a pack holds at most %d\n", dir, names.size(), PACK_MAX);
    return 1;
  }
  std::vector<KsaItem> entries;
  if (!read_archive(base, &entries)) {
    fprintf(stderr, "zibo-edit: cannot read the shipped levels %s\n", base);
    return 1;
  }
  // The pack's levels replace the whole normal set, so the game ends after the last of them.
  entries.erase(
      std::remove_if(entries.begin(), entries.end(),
                     [](const KsaItem &e) { return e.name.compare(0, 5, "zibo-") == 0 || e.name == "tilesets.txt"; }),
      entries.end());
  std::string sets;
  int failed = 0;
  // Each bad level is reported and skipped, so one run lists every problem; failed then keeps the
  // archive from being written.
  for (size_t i = 0; i < names.size(); i++) {
    std::string path = std::string(dir) + "/" + names[i], err, why, note;
    LevelSource l;
    if (!load_level_source(path.c_str(), &l, &err, false)) {
      fprintf(stderr, "zibo-edit: %s\n", err.c_str());
      failed = 1;
      continue;
    }
    if (!winning_route(l, &why, &note)) {
      fprintf(stderr, "zibo-edit: %s: %s\n", path.c_str(), why.c_str());
      failed = 1;
      continue;
    }
    if (!note.empty()) fprintf(stderr, "zibo-edit: %s: %s\n", path.c_str(), note.c_str());
    // Shown as in the editor: set 1 unless the source names another.
    sets += "12c"[l.tileset >= 1 && l.tileset <= 3 ? l.tileset - 1 : 0];
    char name[KSA_NAME_LEN];
    // The name is built within 4 bytes less than the buffer, leaving room for ".zbl".
    level_entry_name(name, sizeof name - 4, (int)i + 1, 0);
    strcat(name, ".zbl");
    std::vector<unsigned char> bytes(LV_FILE_SIZE);
    level_to_bytes(l, bytes.data());
    bool found = false;
    // An entry of the same name is overwritten in place; otherwise the level is appended.
    for (KsaItem &e : entries)
      if (e.name == name) {
        e.data = bytes;
        found = true;
      }
    if (!found) entries.push_back(KsaItem{name, bytes});
    printf("level %zu: %s (%s)\n", i + 1, clean(l.title).c_str(), clean(names[i]).c_str());
  }
  // Appended only after the earlier removal, so the archive holds a single "tilesets.txt".
  entries.push_back(KsaItem{"tilesets.txt", std::vector<unsigned char>(sets.begin(), sets.end())});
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
