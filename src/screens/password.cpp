// Password entry (placeholder until the password screen lands).
#include <stdint.h>

int32_t level_warp_activated = 0;
