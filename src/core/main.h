// Program entry, start-up and shutdown order, and the state of the running game.
#ifndef ZIBO_MAIN_H
#define ZIBO_MAIN_H

#include <stdint.h>

// The player's record for the current game.
struct PlayerRecord {
  int32_t score;        // points of the current game
  int32_t lives;        // remaining lives
  int32_t flawless;     // 1 while the robot has not fallen in this level
  int32_t bonus_lives;  // extra lives for the next game start
  int32_t keep_lives;   // 1: falls and time-outs cost no life
  int32_t bonus_time;   // seconds added to every level's time limit
};

extern PlayerRecord Player;
extern int32_t curr_map, maxmap, classic_mode, cont, fin, end_game, quit_zibo, got_highscore;
extern char last_pw[5];

// Everything below the screens: SDL, the screen and every picture (init_zibo), sound,
// input and the default highscore table. The archives and configuration come first.
void start_media(void);
// Closes input, then releases the pictures and the screen and shuts SDL down (freestuff).
void stop_media(void);
// The whole program: start-up, the outer game loop, shutdown. Returns 0, or 1 when no
// display could be opened (the shutdown's saves are made all the same).
int zibo_main(int argc, char **argv);

#endif
