# Cross-builds wertetabelle for 32-bit x86 Linux (Debian's i386) with
# Debian's g++-i686-linux-gnu:
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# qemu-i386 (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
set(cross_emulator qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
