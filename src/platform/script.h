// Input scripts of the platform seam: parsing a script and feeding its commands into
// SDL's event queue frame by frame. Used by plat.cpp only; tests go through plat.h.
#ifndef ZIBO_SCRIPT_H
#define ZIBO_SCRIPT_H

// Parses text into the command list, replacing any loaded before: 0 on success, else the
// 1-based line of the first bad line with the reason in err (the list is then empty).
int script_parse(const char *text, char *err, int errlen);
// Forgets the commands and every pending key, button, quit and shot.
void script_clear(void);
// Runs the commands due before this poll; once they have run out, sends one quit request.
void script_step(void);

#endif
