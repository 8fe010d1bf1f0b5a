# Cross-builds wertetabelle for 64-bit little-endian POWER Linux (Debian's
# ppc64el) with Debian's g++-powerpc64le-linux-gnu:
#   cmake -S . -B build-ppc64el -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc64le-linux-gnu.cmake
# qemu-ppc64le (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(cross_triple powerpc64le-linux-gnu)
set(cross_emulator qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ppc64el)
