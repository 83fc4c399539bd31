// zibo-edit: the level editor's screen, input and commands, on the game's own drawing,
// platform seam and play engine.
#ifndef ZIBO_EDITOR_H
#define ZIBO_EDITOR_H

// Editor palette tool in use (index into ED_PALETTE_CHARS) and tile set (0 set 1, 1 set 2,
// 2 classic).
extern int ed_tool, ed_tileset;

// The whole program: options, the editor's frame loop or a pack build. Exit status.
int editor_main(int argc, char **argv);
// Runs the real engine on the level on screen until the attempt ends; with autopilot, the
// solver's route is played and every sequence confirmed by itself.
void editor_play(int autopilot);

#endif
