// Highscore table: the file, insertion with name entry, and the table screen.
#ifndef ZIBO_HIGHSCORES_H
#define ZIBO_HIGHSCORES_H

#include <stdint.h>

extern int32_t high_scores[6];        // best first, always sorted high to low
extern char high_names[6][7];         // NUL-terminated names of up to 6 characters
extern const char *score_names[32];   // pool of default handles (21 different ones)
extern const char hiscore_letters[];  // name characters in cycling order (37 of them)

// The default table from the random generator: about 569, 469, ... 69 with pool handles.
void fill_default_highscores(void);
// Loads the 66-byte highscore file into the table; anything else leaves the table alone.
void read_highscores(void);
// read_highscores' reader on the file's bytes in memory.
void read_highscores_mem(const unsigned char *buf, int32_t size);
// Saves the table to the highscore file through save_file; a failure prints one line.
void write_highscores(void);
// Deletes the highscore file; the table in memory stays.
void remove_highscores(void);
// Inserts score if it beats a row (ties go below), runs the name entry; rank 1-6, or 0.
int check_highscore(int32_t score);
// Name entry for row 0-5, whose score is already stored.
void enter_highscore(int row);
// Shows the table (got_highscore's rank blinking) until a control or 30 s; clears got_highscore.
void show_highscores(void);

#endif
