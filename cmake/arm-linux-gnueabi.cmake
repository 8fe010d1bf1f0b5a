# Cross-builds wertetabelle for 32-bit ARM Linux with software floating
# point (Debian's armel, ARMv5TE and later) with Debian's
# g++-arm-linux-gnueabi. Its static program, in the linux-armel archive, is
# the one for the Raspberry Pi 1, Zero and Zero W (ARMv6): Raspberry Pi OS
# has no armel C library for the Debian package to depend on.
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
# qemu-arm (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(cross_triple arm-linux-gnueabi)
set(cross_emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armel)
set(WERTETABELLE_ARCHIVE_PROCESSOR armel)
