// zibo-edit: the level editor's screen, input and commands, on the game's own drawing,
// platform seam and play engine.
#ifndef ZIBO_EDITOR_H
#define ZIBO_EDITOR_H

// Editor palette tool in use (index into ED_PALETTE_CHARS) and tile set (0 set 1, 1 set 2,
// 2 classic).
extern int ed_tool, ed_tileset;

// The whole program: options, the editor's frame loop or a pack build. Exit status.
int editor_main(int argc, char **argv);
// A mouse button (SDL_BUTTON_LEFT or _RIGHT) pressed at (x, y) of the 320 x 240 frame: paints
// (right: erases) on the field and starts a stroke, or works the palette, title and buttons.
void editor_click(int x, int y, int button);
// The pointer moved to (x, y) with the stroke's button held: paints there.
void editor_drag(int x, int y);
// The button is let go: the stroke ends (one undo step).
void editor_release(void);
// Runs the real engine on the level on screen until the attempt ends; with autopilot, the
// solver's route is played and every sequence confirmed by itself.
void editor_play(int autopilot);

#endif
