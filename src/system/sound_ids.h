// Index of every sound effect and music in the sound tables (snd_names, mus_names in
// sound.cpp, same order). No SDL here, so the rules core and the tools can name them too.
#ifndef ZIBO_SOUND_IDS_H
#define ZIBO_SOUND_IDS_H

// Effects: play_sfx(SFX_*).
enum {
  SFX_ALARM = 0,      // the robot has stood too long on a tile that gives way
  SFX_BEEP1 = 1,      // a second passes with 5 or fewer left
  SFX_BEEP3 = 2,      // an arrow pushes the robot
  SFX_BEEP4 = 3,      // a teleport
  SFX_EXPLODE = 4,    // a double tile cracks
  SFX_EXPLODE2 = 5,   // the robot falls
  SFX_LEVEL_DIE = 6,  // time up, and the way into the continue prompt
  SFX_LEVEL_WIN = 7,  // the level is won
  SFX_PAUSE = 8,      // the pause menu opens
  SFX_SELECT = 9,     // the menus' selection click
  SFX_WALK = 10,      // a step starts
  SFX_COUNT = 11
};

// Music: play_music(MUS_*). Normal levels take MUS_GAME1 to MUS_GAME8, one per pair of
// levels in turn; every classic level takes MUS_CLASSIC_GAME.
enum {
  MUS_MENU = 0,  // main menu (normal mode), and after the settings screen
  MUS_GAME1 = 1,
  MUS_GAME2 = 2,
  MUS_GAME3 = 3,
  MUS_GAME4 = 4,
  MUS_GAME5 = 5,
  MUS_GAME6 = 6,
  MUS_GAME7 = 7,
  MUS_GAME8 = 8,
  MUS_CLASSIC_MENU = 9,   // main menu in classic mode
  MUS_CLASSIC_GAME = 10,  // every classic level
  MUS_JINGLE = 11,        // the logo intro's jingle, loaded at start
  MUSIC_COUNT = 12
};

#endif
