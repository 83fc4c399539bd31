// Plates the screens draw behind their texts where the theme's picture is busy, so every
// text reads on a quiet ground whatever the theme draws under it.
#ifndef ZIBO_BACKING_H
#define ZIBO_BACKING_H

// An inset well over (x, y, w, h) of screen: near-black, in shade along its top and left
// edges and lit along the bottom and right, a recess under the pictures' top-left light.
void draw_well(int x, int y, int w, int h);
// The bar that marks a list's selected row over (x, y, w, h): a lighter step inside the
// well with a lit top line, so the selection reads at a glance next to the cursor marks.
void draw_row_bar(int x, int y, int w, int h);

#endif
