# Cross-builds wertetabelle for IBM Z Linux (Debian's s390x, big-endian)
# with Debian's g++-s390x-linux-gnu:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# qemu-s390x (package qemu-user) runs what it builds.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triple s390x-linux-gnu)
set(cross_emulator qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
