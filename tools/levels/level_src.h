// Level sources: the text form of a level, its 3840-byte record file, and parsing both.
#ifndef ZIBO_LEVEL_SRC_H
#define ZIBO_LEVEL_SRC_H

#include <stdint.h>

#include <string>

#define LV_W 20
#define LV_H 12
#define LV_FILE_SIZE (LV_W * LV_H * 16)

// One record of the level file, as the game reads it.
struct LevelRecord {
  int32_t start, pic_x, pic_y, tele;
};

struct LevelSource {
  std::string title;
  int tileset = 0;              // optional "tileset:" line: 1, 2, 3 (classic); 0 when absent
  std::string idea;             // the designer's one-line idea; not compiled
  std::string solution;         // moves U, D, L, R
  LevelRecord rec[LV_H][LV_W];  // [row][column], 0-based
};

// Parses the text form; false with a message in err (line number included, printable
// characters only) on a fault. need_solution false accepts a source without a solution line.
bool parse_level_text(const std::string &text, LevelSource *out, std::string *err, bool need_solution = true);
// Reads and parses a file; false with err on a fault.
bool load_level_source(const char *path, LevelSource *out, std::string *err, bool need_solution = true);
// Writes the 3840-byte little-endian record file.
void level_to_bytes(const LevelSource &src, unsigned char out[LV_FILE_SIZE]);
// Reads records back from a record file of at least LV_FILE_SIZE bytes.
bool level_from_bytes(const unsigned char *buf, int size, LevelSource *out);
// Text form of a level (grid with its extra lines); parse_level_text reads it back.
std::string level_to_text(const LevelSource &src);
// Grid character of a record, or 0 when it needs a `raw` or `tele` line.
char record_char(const LevelRecord &r);
// Record a grid character stands for; false (out untouched) for an unknown character.
bool char_record(char ch, LevelRecord *out);

#endif
