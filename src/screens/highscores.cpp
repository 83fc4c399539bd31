// Highscore table (placeholder until the highscore screens land).
#include "screens/highscores.h"

int32_t high_scores[6];
char high_names[6][7];
const char *score_names[32] = {
    "ZIBO", "ROBO", "TILE",  "ZAP",  "BOLT", "NOVA",  "PIXEL", "ZIBO", "ROBO", "TILE",  "ZAP",
    "BOLT", "NOVA", "PIXEL", "ZIBO", "ROBO", "TILE",  "ZAP",   "BOLT", "NOVA", "PIXEL", "ZIBO",
    "ROBO", "TILE", "ZAP",   "BOLT", "NOVA", "PIXEL", "ZIBO",  "ROBO", "TILE", "ZAP",
};
