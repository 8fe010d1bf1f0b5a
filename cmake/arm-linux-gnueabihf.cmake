# Cross-builds wertetabelle for 32-bit ARM Linux with hardware floating point
# (Debian's armhf, ARMv7 and later: the Raspberry Pi 2 and later boards with
# a 32-bit system) with Debian's g++-arm-linux-gnueabihf; the Debian package
# is then an armhf one. Debian's armhf start files and C library need ARMv7,
# so the program cannot run on the ARMv6 of the Raspberry Pi 1, Zero and
# Zero W, which Raspberry Pi OS calls armhf too: the package refuses to
# install there (packaging/armhf-preinst.in), and those boards take the
# armel build's linux-armel archive.
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# qemu-arm (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(cross_triple arm-linux-gnueabihf)
set(cross_emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
# The static archive is named after Debian's architecture: "arm" alone would
# not say which of the ARM ABIs it is for.
set(WERTETABELLE_ARCHIVE_PROCESSOR armhf)
