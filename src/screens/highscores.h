// Highscore table (placeholder until the highscore screens land).
#ifndef ZIBO_HIGHSCORES_H
#define ZIBO_HIGHSCORES_H

#include <stdint.h>

extern int32_t high_scores[6];       // best first
extern char high_names[6][7];        // NUL-terminated names of up to 6 characters
extern const char *score_names[32];  // pool of default handles

#endif
