# Hardening for Linux builds, as distributions build their packages: stack
# protector and stack clash protection, control-flow protection where the
# processor has it, fortified C library calls when optimising, and
# position-independent programs whose relocations are read-only and bound at
# start. Flags from the environment apply as well: CXXFLAGS and LDFLAGS as
# CMake reads them, and CPPFLAGS, which CMake does not read by itself, so that
# a packager's build with the flags of dpkg-buildflags works unchanged.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

set(hardening -fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "WERTETABELLE_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    list(APPEND hardening ${flag})
  endif()
endforeach()

# Where the compiler or the environment already fortifies (as Ubuntu's gcc
# does), a second definition would only clash with it.
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error\n#endif\nint main() { return 0; }"
                          WERTETABELLE_FORTIFIED_BY_COMPILER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT WERTETABELLE_FORTIFIED_BY_COMPILER AND NOT "$ENV{CPPFLAGS} $ENV{CXXFLAGS}" MATCHES "_FORTIFY_SOURCE")
  list(APPEND hardening $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

separate_arguments(environment_cppflags UNIX_COMMAND "$ENV{CPPFLAGS}")
add_compile_options(${hardening} ${environment_cppflags})

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(-Wl,-z,relro,-z,now)
