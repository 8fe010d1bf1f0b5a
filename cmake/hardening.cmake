# Hardening for Linux builds, as distributions build their packages: stack
# protector and stack clash protection, control-flow protection where the
# processor has it, fortified C library calls where the build optimises, and
# position-independent programs whose relocations are read-only and bound at
# start. Sets `hardening_compile_flags` and `hardening_link_flags`, which the
# packager's own flags follow and so override.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# clang only warns of a flag that does nothing for the processor at hand
# (-mbranch-protection on x86-64); its error for unused arguments keeps such
# a flag out.
set(hardening_compile_flags -fstack-protector-strong)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_REQUIRED_FLAGS -Werror=unused-command-line-argument)
endif()
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "WERTETABELLE_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    list(APPEND hardening_compile_flags ${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)

# Fortify works only where the compiler optimises, and glibc warns without
# it: the last -O of the build's flags decides. Where the packager or the
# compiler (as Ubuntu's gcc does) already sets it, a second definition would
# only clash.
include(CheckCXXSourceCompiles)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
string(REGEX MATCHALL "(^| )-O[^ ]*" optimisation "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
list(POP_BACK optimisation last_optimisation)
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error\n#endif\nint main() { return 0; }"
                          WERTETABELLE_FORTIFIED_BY_COMPILER)
unset(CMAKE_REQUIRED_FLAGS)
if(last_optimisation AND NOT last_optimisation MATCHES "-O0$" AND NOT WERTETABELLE_FORTIFIED_BY_COMPILER
   AND NOT "${WERTETABELLE_CPPFLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  list(APPEND hardening_compile_flags -D_FORTIFY_SOURCE=2)
endif()

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(hardening_link_flags -Wl,-z,relro,-z,now)
