#!/usr/bin/env bash
# usage: tests/build_flags_test.sh
#
# Configures the program as packagers do and checks the compile command that
# results: the packager's CXXFLAGS arrive as given (quotes and all) after the
# project's own, CPPFLAGS after them and still there after a re-configure
# without it in the environment, a packager's -O is the last one where no
# build type is named, WERTETABELLE_HARDENING=OFF leaves the flags to the
# packager alone, and every compiler here (g++, clang++) compiles the
# program with its flags and -Werror, so none is a flag it only warns of.
set -u
command -v python3 > /dev/null || { echo "no python3: skipped"; exit 77; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/wertetabelle-flags-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

passed=0
failed=0
result() { # name, ok (0/1), detail
  if [ "$2" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $3"; fi
}

configure() { # build folder, then cmake's own arguments
  local build=$1
  shift
  cmake -S "$source_dir" -B "$build" -DBUILD_TESTING=OFF -DWERTETABELLE_BENCH=OFF -DWERTETABELLE_STATIC=OFF \
    "$@" > "$build.log" 2>&1 || { echo "configure failed: $(tail -20 "$build.log")"; exit 1; }
}

# The words of main.cpp's compile command, one a line, as the shell of the
# build would hand them to the compiler.
words() { # build folder
  python3 - "$1/compile_commands.json" <<'EOF'
import json, shlex, sys
entry = next(e for e in json.load(open(sys.argv[1])) if e["file"].endswith("src/main.cpp"))
print("\n".join(shlex.split(entry["command"])))
EOF
}

CXXFLAGS='-O2 -DGREETING="\"a b\""' CPPFLAGS='-DFROM_CPPFLAGS=1' configure "$work/packager"
first=$(words "$work/packager")
# A change of CHANGELOG.md re-configures by itself, in an environment
# without the packager's variables.
configure "$work/packager"
again=$(words "$work/packager")
[ "$first" = "$again" ]
result "a re-configure keeps the flags" $? "first $first, then $again"
grep -qxF -- '-DGREETING="a b"' <<<"$again"
result "CXXFLAGS arrive as given" $? "$again"
grep -qxF -- '-DFROM_CPPFLAGS=1' <<<"$again"
result "CPPFLAGS arrive" $? "$again"
[ "$(grep -E '^-O' <<<"$again" | tail -1)" = -O2 ]
result "the packager's -O is the last" $? "$(grep -E '^-O' <<<"$again" | tr '\n' ' ')"
# The packager's flags follow the project's, so that they win.
[ "$(grep -nxF -- -Wall <<<"$again" | cut -d: -f1)" -lt "$(grep -nxF -- -O2 <<<"$again" | cut -d: -f1)" ]
result "the packager's flags come after the project's" $? "$again"

CPPFLAGS='-D_FORTIFY_SOURCE=2' CXXFLAGS='-O2 -D_FORTIFY_SOURCE=2' configure "$work/debhelper"
[ "$(grep -cxF -- -D_FORTIFY_SOURCE=2 <<<"$(words "$work/debhelper")")" = 1 ]
result "CPPFLAGS that CXXFLAGS already hold come once" $? "$(words "$work/debhelper")"

CXXFLAGS='-O2' configure "$work/unhardened" -DWERTETABELLE_HARDENING=OFF
! grep -qE -- '^-(fstack-protector|fstack-clash|fcf-protection|D_FORTIFY_SOURCE|mbranch-protection)' <<<"$(words "$work/unhardened")"
result "no hardening but the packager's" $? "$(words "$work/unhardened")"

for compiler in g++ clang++; do
  command -v "$compiler" > /dev/null || continue
  CXX=$compiler configure "$work/$compiler"
  mapfile -t command < <(words "$work/$compiler")
  (cd "$work/$compiler" && "${command[@]}" -Werror -o "$work/$compiler.o") > "$work/$compiler.out" 2>&1
  result "$compiler takes every flag without a word" $? "$(cat "$work/$compiler.out")"
done

echo "build flags: $passed passed, $failed failed"
[ "$failed" = 0 ]
