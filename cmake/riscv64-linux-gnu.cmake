# Cross-builds wertetabelle for 64-bit RISC-V Linux with Debian's
# g++-riscv64-linux-gnu:
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64-linux-gnu.cmake
# qemu-riscv64 (package qemu-user) runs what it builds. Debian 12 has no C
# library of its own for riscv64 to take a Debian package's Depends from, so
# only the static archive is made.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(cross_triple riscv64-linux-gnu)
set(cross_emulator qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(WERTETABELLE_DEBIAN_PACKAGE OFF)
