// Text level sources <-> record files.
#include "level_src.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

namespace {

// Lookups scan kChars in order in both directions, so if a character or a record appeared twice,
// the first entry would win.
struct CharPic {
  char ch;
  LevelRecord rec;
};

// Grid characters and the records they stand for.
const CharPic kChars[] = {
    {'.', {0, 0, 0, 0}}, {'1', {0, 1, 1, 0}}, {'2', {0, 2, 1, 0}}, {'#', {0, 3, 1, 0}}, {'|', {0, 4, 1, 0}},
    {'-', {0, 5, 1, 0}}, {'^', {0, 1, 2, 0}}, {'v', {0, 2, 2, 0}}, {'<', {0, 3, 2, 0}}, {'>', {0, 4, 2, 0}},
    {'T', {0, 5, 2, 1}}, {'S', {1, 3, 1, 0}}, {'@', {0, 1, 3, 0}}, {'*', {0, 3, 1, 1}},
};

// record_char depends on this, so a record that differs from a table entry in any one field, tele
// included, has no grid character.
bool same(const LevelRecord &a, const LevelRecord &b) {
  return a.start == b.start && a.pic_x == b.pic_x && a.pic_y == b.pic_y && a.tele == b.tele;
}

// The value's bits are stored least significant byte first, so -1 becomes ff ff ff ff and get_le32
// turns it back into -1.
void put_le32(unsigned char *p, int32_t v) {
  uint32_t u = (uint32_t)v;
  p[0] = u & 0xff;
  p[1] = (u >> 8) & 0xff;
  p[2] = (u >> 16) & 0xff;
  p[3] = (u >> 24) & 0xff;
}

int32_t get_le32(const unsigned char *p) {
  return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
}

// Only spaces, tabs and carriage returns are stripped, from both ends: "  a b \r" gives "a b", and
// an all-blank line gives "".
std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A message shows what a file holds, binary bytes included, as printable text, and not
// too much of it.
std::string printable(const std::string &msg) {
  std::string out;
  for (unsigned char u : msg) {
    // The check runs before each byte is appended, and an escaped byte adds four characters, so
    // the text can reach 75 characters before the "..." is added.
    if (out.size() >= 72) {
      out += "...";
      break;
    }
    if (u >= 32 && u < 127) {
      out += (char)u;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}

// It always returns false, so parsers can return its result directly; err may be null.
bool fail(std::string *err, int line, const std::string &msg) {
  if (err) *err = "line " + std::to_string(line) + ": " + printable(msg);
  return false;
}

// A character for a message: quoted when printable, its code otherwise.
std::string shown_char(char c) {
  // The cast makes bytes above 127 show as codes 128 to 255 rather than negative numbers.
  unsigned char u = (unsigned char)c;
  if (u >= 32 && u < 127) return std::string("'") + c + "'";
  return "code " + std::to_string(u);
}

// "x y" (1-based) followed by more integers; false when out of the field.
bool read_cell(std::istringstream &in, int *x, int *y) {
  // The range is checked only when both numbers were read, and the stream is left just after y, so
  // raw can read its remaining fields from it.
  return (in >> *x >> *y) && *x >= 1 && *x <= LV_W && *y >= 1 && *y <= LV_H;
}

}  // namespace

bool char_record(char ch, LevelRecord *out) {
  for (const CharPic &c : kChars)
    if (c.ch == ch) {
      *out = c.rec;
      return true;
    }
  return false;
}

char record_char(const LevelRecord &r) {
  for (const CharPic &c : kChars)
    if (same(c.rec, r)) return c.ch;
  return 0;
}

// out is reset first, so after a failure it holds whatever was read up to the failing line.
bool parse_level_text(const std::string &text, LevelSource *out, std::string *err, bool need_solution) {
  out->title.clear();
  out->tileset = 0;
  out->idea.clear();
  out->solution.clear();
  memset(out->rec, 0, sizeof out->rec);
  std::istringstream in(text);
  std::string line;
  // rows goes from -1 to 0 at "grid:", then counts rows; LV_H means the grid is complete.
  int lineno = 0, rows = -1;  // -1: grid not started
  bool have_title = false, have_solution = false;
  while (std::getline(in, line)) {
    lineno++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // While the grid is open, every line is taken as a row: it is not trimmed, and blank or ';'
    // lines are not skipped.
    if (rows >= 0 && rows < LV_H) {
      if (line.size() != LV_W) return fail(err, lineno, "grid rows need 20 characters");
      for (int x = 0; x < LV_W; x++)
        if (!char_record(line[x], &out->rec[rows][x])) return fail(err, lineno, "unknown tile " + shown_char(line[x]));
      rows++;
      continue;
    }
    std::string t = trim(line);
    if (t.empty() || t[0] == ';') continue;
    std::istringstream words(t);
    std::string key;
    words >> key;
    if (key == "title:") {
      // t is trimmed and starts with the key, so cutting the key's length leaves the value; a
      // later title line replaces an earlier one.
      out->title = trim(t.substr(6));
      have_title = !out->title.empty();
    } else if (key == "idea:") {
      out->idea = trim(t.substr(5));
    } else if (key == "solution:") {
      // Solution lines are appended in order: "solution: UU" and then "solution: LR" give "UULR".
      std::string rest = t.substr(9), moves;
      for (char c : rest) {
        if (c == ' ' || c == '\t') continue;
        // strchr finds the terminator too: a NUL is no move.
        if (c == 0 || !strchr("UDLR", c)) return fail(err, lineno, "moves are U, D, L, R");
        moves += c;
      }
      out->solution += moves;
      have_solution = true;
    } else if (key == "tileset:") {
      // Optional: the tile set the level is shown with (1, 2 or classic).
      std::string v;
      words >> v;
      // tileset stays 0 when the line is absent; -1 only marks an unknown word before failing.
      out->tileset = v == "1" ? 1 : v == "2" ? 2 : v == "classic" ? 3 : -1;
      if (out->tileset < 0) return fail(err, lineno, "tileset is 1, 2 or classic");
    } else if (key == "grid:") {
      if (rows >= 0) return fail(err, lineno, "second grid");
      rows = 0;
    } else if (key == "tele" || key == "raw") {
      // Grid rows overwrite every record, so tele and raw are accepted only once the whole grid
      // has been read.
      if (rows != LV_H) return fail(err, lineno, key + " before the grid");
      int x = 0, y = 0;
      if (!read_cell(words, &x, &y)) return fail(err, lineno, "cell outside the field");
      LevelRecord &r = out->rec[y - 1][x - 1];
      if (key == "tele") {
        r.tele = 1;
      } else if (!(words >> r.start >> r.pic_x >> r.pic_y >> r.tele)) {
        return fail(err, lineno, "raw needs x y start pic_x pic_y tele");
      }
    } else {
      return fail(err, lineno, "unknown line '" + key + "'");
    }
  }
  // lineno here is the number of the last line, and a missing solution fails only when
  // need_solution is set.
  if (rows < 0) return fail(err, lineno, "no grid");
  if (rows < LV_H) return fail(err, lineno, "grid needs 12 rows");
  if (!have_title) return fail(err, lineno, "no title");
  if (!have_solution && need_solution) return fail(err, lineno, "no solution");
  return true;
}

bool load_level_source(const char *path, LevelSource *out, std::string *err, bool need_solution) {
  // Binary mode keeps carriage returns, which the parser strips line by line.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (err) *err = std::string("cannot read ") + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!parse_level_text(ss.str(), out, err, need_solution)) {
    if (err) *err = std::string(path) + ": " + *err;
    return false;
  }
  return true;
}

void level_to_bytes(const LevelSource &src, unsigned char out[LV_FILE_SIZE]) {
  for (int y = 0; y < LV_H; y++)
    for (int x = 0; x < LV_W; x++) {
      // Each cell takes 16 bytes, row by row: start, pic_x, pic_y and tele as little-endian 32-bit
      // values.
      unsigned char *p = out + (y * LV_W + x) * 16;
      const LevelRecord &r = src.rec[y][x];
      put_le32(p, r.start);
      put_le32(p + 4, r.pic_x);
      put_le32(p + 8, r.pic_y);
      put_le32(p + 12, r.tele);
    }
}

bool level_from_bytes(const unsigned char *buf, int size, LevelSource *out) {
  // Only a lower size bound is checked, and bytes past LV_FILE_SIZE are ignored; title, idea and
  // solution are left untouched.
  if (size < LV_FILE_SIZE) return false;
  for (int y = 0; y < LV_H; y++)
    for (int x = 0; x < LV_W; x++) {
      const unsigned char *p = buf + (y * LV_W + x) * 16;
      out->rec[y][x] = {get_le32(p), get_le32(p + 4), get_le32(p + 8), get_le32(p + 12)};
    }
  return true;
}

std::string level_to_text(const LevelSource &src) {
  static const char *const sets[4] = {"", "1", "2", "classic"};
  // extra collects tele and raw lines, which are written after the grid because the parser rejects
  // them before it.
  std::string s = "title: " + src.title + "\n", extra;
  if (!src.idea.empty()) s += "idea: " + src.idea + "\n";
  if (src.tileset >= 1 && src.tileset <= 3) s += std::string("tileset: ") + sets[src.tileset] + "\n";
  s += "grid:\n";
  for (int y = 0; y < LV_H; y++) {
    for (int x = 0; x < LV_W; x++) {
      const LevelRecord &r = src.rec[y][x];
      char c = record_char(r);
      // A record with no character is tried without its tele flag; if that matches and tele was 1,
      // the tile's character and a tele line are written; otherwise the cell becomes '.' and a raw
      // line carries all four fields.
      if (!c) {
        LevelRecord plain = r;
        plain.tele = 0;
        c = record_char(plain);
        char buf[80];
        if (c && r.tele == 1) {
          snprintf(buf, sizeof buf, "tele %d %d\n", x + 1, y + 1);
        } else {
          c = '.';
          snprintf(buf, sizeof buf, "raw %d %d %d %d %d %d\n", x + 1, y + 1, r.start, r.pic_x, r.pic_y, r.tele);
        }
        extra += buf;
      }
      s += c;
    }
    s += '\n';
  }
  s += extra;
  // The solution line is written even when the solution is empty.
  s += "solution: " + src.solution + "\n";
  return s;
}
