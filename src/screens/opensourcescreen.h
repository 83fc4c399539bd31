// Start-up credits: the list of makers scrolling up under the title picture.
#ifndef ZIBO_OPENSOURCESCREEN_H
#define ZIBO_OPENSOURCESCREEN_H

// Runs the scroll until the list has passed (369 frames) or UP/ACTION/PAUSE/quit ends it.
void show_opensource(void);

#endif
