// Pause menu shown over the playfield.
// Note: pause() clashes with POSIX pause() from <unistd.h>; never include <unistd.h>
// in a file that includes this header.
#ifndef ZIBO_PAUSE_H
#define ZIBO_PAUSE_H

// Runs the pause menu; returns 1 resume, 2 restart (the caller checks the lives), 3 main menu.
// On a quit request it returns the current selection with quit_zibo set.
int pause(void);

#endif
