# 64-bit ARM (arm64) with Debian's cross compilers; see cross-linux.cmake.
set(ZIBO_TRIPLE aarch64-linux-gnu)
set(ZIBO_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
