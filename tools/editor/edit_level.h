// The level being edited: painting, title, undo and redo, loading and saving its source.
// No SDL: the editor's screen and the tests drive it alike.
#ifndef ZIBO_EDIT_LEVEL_H
#define ZIBO_EDIT_LEVEL_H

#include <string>

#include "level_src.h"

#define ED_PALETTE 14    // grid characters the palette offers
#define ED_UNDO 64       // changes that can be undone
#define ED_TITLE_MAX 30  // characters of a title

// Palette order: empty, single, double, solid, vertical, horizontal, arrows up, down, left,
// right, teleporter, start, start mark, solid teleporter end.
extern const char ED_PALETTE_CHARS[ED_PALETTE + 1];

extern LevelSource ed_level;  // the level on screen
extern int ed_dirty;          // 1 when changed since loaded or saved

// Starts an empty level with an empty title (saved as "Untitled" unless one is typed).
void ed_new(void);
// Loads a level source, also one without a solution line; false with a message in err
// (the level is then unchanged).
bool ed_load(const char *path, std::string *err);
// Source text of the level; route (may be empty) becomes its solution when the grid has
// changed since loading. An unchanged level gives the loaded file back byte for byte.
std::string ed_text(const std::string &route);
// Writes ed_text(route) to path (beside it first, then renamed); false with err.
bool ed_save(const char *path, const std::string &route, std::string *err);
// 1 when the grid differs from the one loaded (or saved last).
int ed_grid_changed(void);

// Paints cell (x 1..20, y 1..12) with grid character ch; a new start clears the old one.
// 1 when the cell changed. Call ed_checkpoint once before each stroke.
int ed_paint(int x, int y, char ch);
// Grid character of cell (x, y), 0 for a record only a raw/tele line can state.
char ed_cell_char(int x, int y);
// Keeps the level as it is now for undo (drops the redo chain).
void ed_checkpoint(void);
// Drops the last checkpoint when nothing changed since it (an empty stroke).
void ed_checkpoint_unused(void);
// Steps back or forward through the changes; 1 when something was undone or redone.
int ed_undo(void);
int ed_redo(void);
// Replaces the title (cut to ED_TITLE_MAX characters), with an undo step.
void ed_set_title(const std::string &title);

// Sets the level's tile set (1, 2, 3 classic; 0 none stated), with an undo step.
void ed_set_tileset(int set);

// Palette index of a grid character, -1 for none.
int ed_palette_index(char ch);

#endif
