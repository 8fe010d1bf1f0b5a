# Cross-builds wertetabelle for 64-bit little-endian MIPS Linux (Debian's
# mips64el) with Debian's g++-mips64el-linux-gnuabi64:
#   cmake -S . -B build-mips64el -DCMAKE_TOOLCHAIN_FILE=cmake/mips64el-linux-gnuabi64.cmake
# qemu-mips64el (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(cross_triple mips64el-linux-gnuabi64)
set(cross_emulator qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE mips64el)
set(WERTETABELLE_ARCHIVE_PROCESSOR mips64el)
