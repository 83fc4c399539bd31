// The level being edited and its history.
#include "edit_level.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

const char ED_PALETTE_CHARS[ED_PALETTE + 1] = ".12#|-^v<>TS@*";

LevelSource ed_level;
int ed_dirty = 0;

namespace {

std::string loaded_text;  // the file as read, written back while nothing has changed
LevelSource loaded;       // the level as read (or saved last)
LevelSource undo_ring[ED_UNDO];
int undo_count = 0;  // states that can be undone
int undo_top = 0;    // next slot of the ring
LevelSource redo_stack[ED_UNDO];
int redo_count = 0;

bool same_grid(const LevelSource &a, const LevelSource &b) { return memcmp(a.rec, b.rec, sizeof a.rec) == 0; }
bool same_level(const LevelSource &a, const LevelSource &b) {
  return same_grid(a, b) && a.title == b.title && a.solution == b.solution && a.tileset == b.tileset;
}

void reset_history(void) {
  undo_count = undo_top = redo_count = 0;
  ed_dirty = 0;
}

void remember(LevelSource *ring_or_stack, int *count, int *top, const LevelSource &l) {
  if (top) {  // the undo ring: the oldest step is dropped when it is full
    ring_or_stack[*top] = l;
    *top = (*top + 1) % ED_UNDO;
    if (*count < ED_UNDO) (*count)++;
  } else if (*count < ED_UNDO) {
    ring_or_stack[(*count)++] = l;
  }
}

LevelSource take_undo(void) {
  undo_top = (undo_top + ED_UNDO - 1) % ED_UNDO;
  undo_count--;
  return undo_ring[undo_top];
}

}  // namespace

int ed_palette_index(char ch) {
  const char *p = ch ? strchr(ED_PALETTE_CHARS, ch) : nullptr;
  return p ? (int)(p - ED_PALETTE_CHARS) : -1;
}

void ed_new(void) {
  LevelRecord blank;
  char_record('.', &blank);
  for (int y = 0; y < LV_H; y++)
    for (int x = 0; x < LV_W; x++) ed_level.rec[y][x] = blank;
  ed_level.title.clear();  // typed fresh, nothing to delete first
  ed_level.solution.clear();
  ed_level.tileset = 0;
  loaded = ed_level;
  loaded_text.clear();  // a new level has no file to give back
  reset_history();
}

bool ed_load(const char *path, std::string *err) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *err = std::string("cannot read ") + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  LevelSource l;
  // A source without a solution opens: the editor finds one.
  if (!parse_level_text(ss.str(), &l, err, false)) {
    *err = std::string(path) + ": " + *err;
    return false;
  }
  ed_level = loaded = l;
  loaded_text = ss.str();
  reset_history();
  return true;
}

int ed_grid_changed(void) { return !same_grid(ed_level, loaded); }

std::string ed_text(const std::string &route) {
  if (!loaded_text.empty() && same_level(ed_level, loaded)) return loaded_text;
  LevelSource out = ed_level;
  if (ed_grid_changed() || loaded_text.empty()) out.solution = route;
  if (out.title.empty()) out.title = "Untitled";
  return level_to_text(out);
}

bool ed_save(const char *path, const std::string &route, std::string *err) {
  std::string text = ed_text(route);
  std::string tmp = std::string(path) + ".tmp";
  FILE *f = fopen(tmp.c_str(), "wb");
  bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), path) != 0) {
    *err = std::string("cannot write ") + path + ": " + strerror(errno);
    remove(tmp.c_str());
    return false;
  }
  // What is on disk now is the level as loaded: saving again gives the same bytes.
  LevelSource l;
  std::string perr;
  if (parse_level_text(text, &l, &perr, false)) {
    ed_level = loaded = l;
    loaded_text = text;
  }
  ed_dirty = 0;
  return true;
}

char ed_cell_char(int x, int y) { return record_char(ed_level.rec[y - 1][x - 1]); }

int ed_paint(int x, int y, char ch) {
  LevelRecord r;
  int i = ed_palette_index(ch);
  if (x < 1 || x > LV_W || y < 1 || y > LV_H || i < 0) return 0;
  if (!char_record(ch, &r)) return 0;
  LevelRecord &cell = ed_level.rec[y - 1][x - 1];
  if (memcmp(&cell, &r, sizeof r) == 0) return 0;
  // One start: the last in reading order would win anyway, so a new one moves it.
  if (ch == 'S' || ch == '@')
    for (int yy = 0; yy < LV_H; yy++)
      for (int xx = 0; xx < LV_W; xx++) {
        char c = record_char(ed_level.rec[yy][xx]);
        if (c == 'S' || c == '@') ed_level.rec[yy][xx] = LevelRecord{0, 0, 0, 0};
      }
  cell = r;
  ed_dirty = 1;
  return 1;
}

void ed_checkpoint(void) {
  remember(undo_ring, &undo_count, &undo_top, ed_level);
  redo_count = 0;
}

void ed_checkpoint_unused(void) {
  if (undo_count == 0) return;
  int last = (undo_top + ED_UNDO - 1) % ED_UNDO;
  if (same_level(undo_ring[last], ed_level)) take_undo();
}

int ed_undo(void) {
  if (undo_count == 0) return 0;
  remember(redo_stack, &redo_count, nullptr, ed_level);
  ed_level = take_undo();
  ed_dirty = !same_level(ed_level, loaded);
  return 1;
}

int ed_redo(void) {
  if (redo_count == 0) return 0;
  remember(undo_ring, &undo_count, &undo_top, ed_level);
  ed_level = redo_stack[--redo_count];
  ed_dirty = !same_level(ed_level, loaded);
  return 1;
}

void ed_set_tileset(int set) {
  if (set == ed_level.tileset) return;
  ed_checkpoint();
  ed_level.tileset = set;
  ed_dirty = 1;
}

void ed_set_title(const std::string &title) {
  std::string t = title.substr(0, ED_TITLE_MAX);
  if (t == ed_level.title) return;
  ed_checkpoint();
  ed_level.title = t;
  ed_dirty = 1;
}
