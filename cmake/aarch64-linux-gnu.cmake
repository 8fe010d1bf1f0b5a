# Cross-builds wertetabelle for 64-bit ARM Linux (the Raspberry Pi's arm64)
# with Debian's g++-aarch64-linux-gnu; the Debian package is then an arm64 one:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# qemu-aarch64 (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(cross_triple aarch64-linux-gnu)
set(cross_emulator qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
