# Shared part of the ARM toolchain files (aarch64-linux-gnu.cmake, arm-linux-gnueabihf.cmake),
# which set ZIBO_TRIPLE and ZIBO_EMULATOR. ZIBO_SYSROOT (given with -D, see scripts/cross.sh)
# is a folder holding the target's Debian packages (libc, SDL, ...), extracted, not installed.
# Tests and build-time test discovery run the target programs through the emulator.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIBO_SYSROOT)
if(NOT ZIBO_SYSROOT OR NOT EXISTS "${ZIBO_SYSROOT}/usr/lib/${ZIBO_TRIPLE}")
  message(FATAL_ERROR "ZIBO_SYSROOT must name the target's extracted packages (scripts/cross.sh makes it)")
endif()
set(CMAKE_SYSTEM_NAME Linux)
if(ZIBO_TRIPLE MATCHES "^aarch64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
else()
  set(CMAKE_SYSTEM_PROCESSOR arm)
endif()
set(CMAKE_C_COMPILER ${ZIBO_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZIBO_TRIPLE}-g++)
set(CMAKE_SYSROOT ${ZIBO_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${ZIBO_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZIBO_EMULATOR};-L;${ZIBO_SYSROOT})

# pkg-config answers for the target, with paths inside the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ZIBO_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${ZIBO_SYSROOT}/usr/lib/${ZIBO_TRIPLE}/pkgconfig:${ZIBO_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The target's shared libraries pull in others by name; the linker looks for them here.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${ZIBO_SYSROOT}/usr/lib/${ZIBO_TRIPLE}:${ZIBO_SYSROOT}/lib/${ZIBO_TRIPLE}")
