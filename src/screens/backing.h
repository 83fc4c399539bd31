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
// A raised plate over (x, y, w, h) of screen, the frame of texts over pictures and the
// playfield: what lies beneath muted to dark grey inside a near-black line and a rim in
// the current theme's colour. Nothing when smaller than 5 x 5.
void draw_framed_plate(int x, int y, int w, int h);
// The plate of the level's password in the top left corner (texts at x 4 or 5, y 8 and
// 20), running off the screen's left edge with 4 pixels or more round its texts.
void draw_password_plate(void);
// A list of n small-font labels ("~"-ended) in a well at (x, y), w wide, one row of 12
// pixels each: the chosen row (1-based) on a bar in the font's own colours, the others in
// greys, so the choice reads at a glance. The well is 12 n + 4 pixels high.
void draw_option_list(int x, int y, int w, const char *const *labels, int n, int chosen);

#endif
