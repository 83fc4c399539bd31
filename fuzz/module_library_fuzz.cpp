// The module library alone, with no check in front: any bytes to ModPlug_Load, then a few
// seconds rendered with the game's settings and a seek back. Used to compare libraries
// (the game itself refuses everything but ProTracker modules, see module_fuzz.cpp).
// Built with src/system/mpsettings.cpp, the game's own settings.
#include <libmodplug/modplug.h>
#include <stddef.h>
#include <stdint.h>

#include "system/mpsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int ready = 0;
  if (!ready) {
    apply_mp_settings();
    ready = 1;
  }
  if (size > 1 << 20) return 0;
  ModPlugFile *m = ModPlug_Load(data, (int)size);
  if (!m) return 0;
  static char buf[4096];
  for (int i = 0; i < 3 * 22050 * 4 / (int)sizeof buf; i++)
    if (ModPlug_Read(m, buf, sizeof buf) <= 0) break;
  ModPlug_Seek(m, 0);
  ModPlug_Read(m, buf, sizeof buf);
  ModPlug_Unload(m);
  return 0;
}
