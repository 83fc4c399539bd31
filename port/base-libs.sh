# shellcheck shell=bash
# Libraries the port takes from the handheld's own system rather than bundling: the C and
# C++ runtimes, which every firmware has, and SDL2, through which the device displays.
# Sourced by scripts/port.sh and scripts/test-port.sh.
BASE_LIBS="libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1 libpthread.so.0 libdl.so.2 librt.so.1
ld-linux-aarch64.so.1 libSDL2-2.0.so.0"
is_base_lib() {
  case " $(echo $BASE_LIBS) " in *" $1 "*) return 0 ;; esac
  return 1
}
