# 32-bit ARM with hardware floating point (armhf) with Debian's cross compilers; see
# cross-linux.cmake.
set(ZIBO_TRIPLE arm-linux-gnueabihf)
set(ZIBO_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
