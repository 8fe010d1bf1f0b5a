# Cross-builds wertetabelle for 32-bit little-endian MIPS Linux (Debian's
# mipsel) with Debian's g++-mipsel-linux-gnu:
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/mipsel-linux-gnu.cmake
# qemu-mipsel (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(cross_triple mipsel-linux-gnu)
set(cross_emulator qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE mipsel)
set(WERTETABELLE_ARCHIVE_PROCESSOR mipsel)
