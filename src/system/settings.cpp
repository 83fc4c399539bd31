// Settings and controls screens.
#include "system/settings.h"

void settings(void) {}
void controls(void) {}
void reset_todefault(void) {}
