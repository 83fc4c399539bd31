// Pause menu shown over the playfield. Named pause_menu, not pause: POSIX pause() from
// <unistd.h> would clash with it wherever both are seen.
#ifndef ZIBO_PAUSE_H
#define ZIBO_PAUSE_H

// Runs the pause menu; returns 1 resume, 2 restart (the caller checks the lives), 3 main menu.
// On a quit request it returns the current selection with quit_zibo set.
int pause_menu(void);

#endif
