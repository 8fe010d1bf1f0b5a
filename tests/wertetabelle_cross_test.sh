#!/usr/bin/env bash
# usage: tests/wertetabelle_cross_test.sh KIND BUILD_DIR LINUX_PROGRAM
#   KIND: the name of a build in packaging/targets other than linux
#
# Runs a cross build, the Windows one under Wine, the Linux ones under qemu
# (32-bit size_t and file offsets past 2 GiB on every 32-bit processor,
# big-endian bytes on s390x) and the WebAssembly one under Node.js, with input from a file (for
# Windows once with CR LF and once with bare LF line ends) and once more with
# both streams on pipes, and compares the exact bytes with what the Linux
# build on this machine writes for the same dialogue (on Windows with every
# line feed turned into CR LF). Then packs the build and checks what its
# packages hold; riscv64 has only its static archive, whose program is run.
set -u
kind=$1
build=$(cd "$2" && pwd)
linux=$3
work=$(mktemp -d)
# Every process that a case starts in the background is listed in
# `started`, and ends with this script however it ends, with whatever runs
# it (timeout, qemu, Wine, Node.js): a program that never ends outlives no
# failed case. A signal ends the script through its exit.
started=()
end_started() {
  local pid
  for pid in "${started[@]}"; do
    # shellcheck disable=SC2046
    kill -KILL $(family "$pid") 2>/dev/null
  done
  rm -rf "$work"
}
trap end_started EXIT
trap 'exit 143' TERM INT HUP

# A program that loops writing fails its case at once: no file it writes
# grows past 256 MiB, and no run takes more than a minute. The limit is the
# soft one, so that the sparse files of the large-offset cases can be made.
ulimit -S -f 262144

# The target's line of packaging/targets.
row=$(awk -v kind="$kind" '!/^#/ && $1 == kind' "$(dirname "$0")/../packaging/targets")
[ -n "$row" ] && [ "$kind" != linux ] || { echo "unknown kind: $kind" >&2; exit 2; }
read -r _ toolchain _ package archive _ runs <<<"$row"
[ "$package" != - ] || package=
archive=${archive#linux-}
case $kind in
  windows|windows-i686)
    # 32-bit programs need Wine's 32-bit half (wine32:i386); without it Wine
    # prints nothing and exits 0, which every case below takes for a failure.
    if [ "$kind" = windows ]; then
      wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)} mingw=x86_64-w64-mingw32 processor=x86_64
    else
      wine=${WINE32:-/usr/lib/wine/wine} mingw=i686-w64-mingw32 processor=i686
    fi
    export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix} WINEDEBUG=-all
    # Wine's first start sets up its prefix and talks about it; later runs are quiet.
    "$wine" wineboot --init >/dev/null 2>&1
    emulator=("$wine")
    program=(timeout 60 "$wine" "$build/wertetabelle.exe") ;;
  wasm)
    emulator=(node --no-warnings "$(cd "$(dirname "$0")/../tools" && pwd)/run-wasi.mjs")
    program=(timeout 60 "${emulator[@]}" "$build/wertetabelle") ;;
  *)
    # qemu as the table says: armhf needs ARMv7, armel runs on the ARMv6 of
    # the Raspberry Pi 1 and Zero.
    read -r -a emulator <<<"$runs"
    sysroot=/usr/$toolchain ;;
esac
if [ -n "${mingw-}" ]; then
  line_ends() { perl -pe 's/\n/\r\n/g'; }
  runs=(lf crlf "crlf, pipes")
  files=(lf crlf)
elif [ "$kind" = wasm ]; then
  line_ends() { cat; }
  runs=(lf "lf, pipes")
  files=(lf)
else
  # The dynamically linked program finds its C library in the cross sysroot,
  # and only there: not in the same architecture's libraries that may be
  # installed beside the machine's own, which are another build of glibc.
  program=(timeout 60 "${emulator[@]}" -L "$sysroot" -E LD_LIBRARY_PATH="$sysroot/lib" "$build/wertetabelle")
  line_ends() { cat; }
  runs=(lf "lf, pipes")
  files=(lf)
fi

# One of the program's texts, as a printf format, from tests/texts.txt.
text() { awk -F '\t' -v name="$1" '!/^#/ && $1 == name { print $2 }' "$(dirname "$0")/texts.txt"; }

passed=0
failed=0
# FAIL_FAST=1 (as the mutation run sets it) stops at the first failure.
result() { # name, ok (0/1), detail
  if [ "$2" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $3"; fi
  if [ "$failed" != 0 ] && [ -n "${FAIL_FAST-}" ]; then
    echo "$kind: stopped at the first failure"
    exit 1
  fi
}

# Runs a command (the program, with its error output in $work/err) and sets
# `status`. Wine itself now and then fails to start a program when a dozen
# cross tests run at once (status 1, seen on 32-bit Wine only): such a run is
# tried once more, and says so. A fault of the program fails both times.
tried_twice() { # name, command...
  "${@:2}"
  status=$?
  if [ "$status" != 0 ] && [ -n "${mingw-}" ]; then
    echo "NOTE: $1: exit status $status, standard error: $(head -c 200 "$work/err"); tried once more"
    "${@:2}"
    status=$?
  fi
}

# The verdict on a run that tried_twice made: status 0, each pair of files
# (what was expected, what came) the same bytes, and no standard error.
judge() { # name, expected, got, [expected, got ...]
  local name=$1
  shift
  if [ "$status" != 0 ]; then
    result "$name" 1 "exit status $status, standard error: $(head -c 200 "$work/err")"
    return
  fi
  for ((; $# >= 2; )); do
    if ! cmp -s "$1" "$2"; then
      result "$name" 1 "${2##*/} differs, $(wc -c < "$2") bytes of $(wc -c < "$1"): $(cmp "$1" "$2" 2>&1 | head -1)"
      return
    fi
    shift 2
  done
  if [ -s "$work/err" ]; then
    result "$name" 1 "standard error: $(head -c 200 "$work/err")"
  else
    result "$name" 0
  fi
}

# A file's bytes with the line ends of the run `$1`: lf as they are, crlf
# as Windows writes them.
in_form() { if [ "$1" = lf ]; then cat; else line_ends; fi; }

# The process `$1` and all its descendants: the program and whatever runs
# it (timeout, qemu, Wine, Node.js).
family() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END { n = 1; list[1] = root; print root
          for (i = 1; i <= n; i++) for (p in parent) if (parent[p] == list[i]) { list[++n] = p; print p } }'
}

# True once a thread of the process `$1` or of a descendant sleeps waiting
# for input from the fifo `$2`: in read or readv on one of its descriptors
# (x86-64's calls 0 and 19, as qemu makes them for any processor, or
# i386's 3 and 145 for 32-bit Wine), or in epoll_wait or epoll_pwait (232,
# 281) on an epoll set that holds one (Node.js).
sleeps_reading() { # pid, fifo
  local process task call fd target
  for process in $(family "$1"); do
    for task in /proc/"$process"/task/[0-9]*; do
      { read -r call fd _ < "$task/syscall"; } 2>/dev/null || continue
      grep -q '^State:[[:space:]]*S' "$task/status" 2>/dev/null || continue
      case $call in
        0|19|3|145)
          [ "$(readlink "/proc/$process/fd/$((fd))" 2>/dev/null)" = "$2" ] && return 0 ;;
        232|281)
          for target in $(sed -n 's/^tfd:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$process/fdinfo/$((fd))" 2>/dev/null); do
            [ "$(readlink "/proc/$process/fd/$target" 2>/dev/null)" = "$2" ] && return 0
          done ;;
      esac
    done
  done
  return 1
}

# Waits up to a minute for `$@` to hold; false if it never does.
eventually() {
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The cases, each concern in a part of its own.
here=$(dirname "$0")
for part in dialogues rests streams meanwhile held_open packages; do
  # shellcheck source=/dev/null
  . "$here/cross/$part.sh"
done

echo "$kind: $passed passed, $failed failed"
[ "$failed" = 0 ]
