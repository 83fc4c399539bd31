// Mouse painting in the editor: palette choice, strokes, right-button erasing, undo steps.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "edit_level.h"
#include "editor.h"

namespace {

// Frame position (320 x 240) of the centre of cell (x, y).
int cx(int x) { return 16 * (x - 1) + 8; }
int cy(int y) { return 48 + 16 * (y - 1) + 8; }

TEST(EditorInput, StrokesPaintEraseAndUndoAsOneStep) {
  ed_new();
  editor_click(17 * 3 + 5, 8, SDL_BUTTON_LEFT);  // palette: the solid tile
  EXPECT_EQ(ed_tool, 3);
  editor_click(cx(2), cy(5), SDL_BUTTON_LEFT);
  for (int x = 3; x <= 6; x++) editor_drag(cx(x), cy(5));
  editor_drag(cx(6), 10);  // dragged over the panel: nothing there
  editor_release();
  editor_drag(cx(9), cy(5));  // no stroke any more
  EXPECT_EQ(ed_cell_char(2, 5), '#');
  EXPECT_EQ(ed_cell_char(6, 5), '#');
  EXPECT_EQ(ed_cell_char(9, 5), '.');
  editor_click(cx(4), cy(5), SDL_BUTTON_RIGHT);
  editor_drag(cx(5), cy(5));
  editor_release();
  EXPECT_EQ(ed_cell_char(4, 5), '.');
  EXPECT_EQ(ed_cell_char(5, 5), '.');
  EXPECT_EQ(ed_cell_char(6, 5), '#');
  EXPECT_TRUE(ed_undo());  // the erasing stroke
  EXPECT_EQ(ed_cell_char(4, 5), '#');
  EXPECT_EQ(ed_cell_char(5, 5), '#');
  EXPECT_TRUE(ed_undo());  // the painting stroke
  EXPECT_EQ(ed_cell_char(2, 5), '.');
  EXPECT_FALSE(ed_undo());
  // Bottom-right corner cell and the last palette tool.
  editor_click(17 * 13 + 5, 8, SDL_BUTTON_LEFT);
  editor_click(319, 239, SDL_BUTTON_LEFT);
  editor_release();
  EXPECT_EQ(ed_cell_char(20, 12), '*');
}

}  // namespace
