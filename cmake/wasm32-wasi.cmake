# Cross-builds wertetabelle.wasm for WASI, WebAssembly outside the browser,
# which runs wherever a WASI runtime does (Node.js, wasmtime: macOS, the
# BSDs), with the Debian packages that doc/building.md names for it:
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake
# node --no-warnings tools/run-wasi.mjs build-wasm/wertetabelle runs it (a WebAssembly
# module, wertetabelle-VERSION.wasm in the release).
set(CMAKE_SYSTEM_NAME Generic)  # CMake 3.25 has no WASI of its own
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# WASI has no signals; its emulation takes the line that ignores SIGPIPE.
# A megabyte of stack, where wasm-ld gives 64 KiB: the program's buffers and
# its block of zero rows are static storage, and its calls are shallow, so
# the default would do; the megabyte is a margin that costs the file nothing.
set(CMAKE_CXX_FLAGS_INIT -D_WASI_EMULATED_SIGNAL)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-lwasi-emulated-signal -Wl,-z,stack-size=1048576")
# wasi-libc carries debug sections, which a Release module leaves out.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -Wl,--strip-debug)

set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../tools/run-wasi.mjs)

# The benchmarks start and time other programs, which WASI cannot.
set(WERTETABELLE_BENCH OFF CACHE BOOL "Build the benchmarks in bench/ (needs Google Benchmark)")
