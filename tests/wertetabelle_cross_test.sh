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
trap 'rm -rf "$work"' EXIT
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
run_once() { # run: the program on in.lf or in.crlf, from the file or through pipes
  if [ "${1#*, }" = pipes ]; then
    cat "$work/in.${1%, pipes}" | "${program[@]}" 2> "$work/err" | cat > "$work/out"
    return "${PIPESTATUS[1]}"
  fi
  "${program[@]}" < "$work/in.$1" > "$work/out" 2> "$work/err"
}
run_case() { # name, input (printf format with LF line ends), expected output or empty for the
             # Linux one's, on another input (printf format) where given
  printf -- "$2" > "$work/in.lf"
  line_ends < "$work/in.lf" > "$work/in.crlf"
  if [ -n "${3-}" ]; then
    printf -- "$3" | line_ends > "$work/expected"
  else
    printf -- "${4-$2}" | "$linux" | line_ends > "$work/expected"
  fi
  for run in "${runs[@]}"; do
    tried_twice "$1 ($run)" run_once "$run"
    if [ "$status" != 0 ]; then
      result "$1 ($run)" 1 "exit status $status, standard error: $(head -c 200 "$work/err")"
    elif ! cmp -s "$work/expected" "$work/out"; then
      result "$1 ($run)" 1 "output differs: $(cmp "$work/expected" "$work/out" 2>&1)"
    elif [ -s "$work/err" ]; then
      result "$1 ($run)" 1 "standard error: $(head -c 200 "$work/err")"
    else
      result "$1 ($run)" 0
    fi
  done
}

run_case "one pass, spelled out" '1\nn\n\n' \
  '\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t\n\tZahl n = 0 : 1\n\tZahl n = 1 : 2\n\n\tZahl n = 0 : 1\n\tZahl n = 1 : 1\n\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...'
# The dialogue cases that the Linux tests run too, one a line: name, input.
while IFS= read -r line; do
  fields=${line#*$'\t'}
  run_case "${line%%$'\t'*}" "${fields%%$'\t'*}"
done < <(grep -v '^#' "$(dirname "$0")/dialogue_cases.txt")
if [ -n "${mingw-}" ]; then
  # A Ctrl+Z ends a text-mode file for good, however much follows it.
  run_case "Ctrl+Z ends the file" "1\\nj\\n\\032$(printf '\\n%.0s' $(seq 5000))7\\nn\\n" "" '1\nj\n'
fi

# For sh -c, with the file for the program's output and the program as its
# arguments: the program on standard input, then cat, the next reader of the
# same open file; the program's status is the script's.
# shellcheck disable=SC2016
then_next_reader='"$@" > "$0"; status=$?; cat; exit "$status"'

# What the dialogue did not consume stays in the file for the next command
# that reads it, counted in the file's own bytes (CR LF on Windows).
rest_run() { sh -c "$then_next_reader" /dev/null "${program[@]}" < "$1" > "$work/out" 2> "$work/err"; }
rest_case() { # name, dialogue (printf format), rest (printf format)
  for run in "${files[@]}"; do
    { printf -- "$2"; printf -- "$3"; } > "$work/in.lf"
    printf -- "$3" > "$work/rest.lf"
    line_ends < "$work/in.lf" > "$work/in.crlf"
    line_ends < "$work/rest.lf" > "$work/rest.crlf"
    tried_twice "rest $1 ($run)" rest_run "$work/in.$run"
    if [ "$status" = 0 ] && cmp -s "$work/rest.$run" "$work/out" && [ ! -s "$work/err" ]; then
      result "rest $1 ($run)" 0
    else
      result "rest $1 ($run)" 1 "exit status $status, the next reader got $(od -c "$work/out" | head -3)"
    fi
  done
}
# The rest cases that the end-to-end tests run too, one a line: name,
# dialogue, rest, with the table's shorthands written out.
expanded() { perl -pe 's/<(\d+) times (.*?)>/$2 x $1/ge; s/<every byte>/join "", map { sprintf "\\%03o", $_ } 0..255/ge'; }
while IFS=$'\t' read -r name dialogue rest; do
  rest_case "$name" "$(expanded <<<"$dialogue")" "$(expanded <<<"$rest")"
done < <(grep -v '^#' "$(dirname "$0")/rest_cases.txt")

# A Ctrl+Z anywhere: around the edges of every read, met by each read of
# the dialogue, and in random files. The dialogue is the one on the file's
# bytes up to the Ctrl+Z, and the next reader starts where the dialogue
# stopped consuming: at the Ctrl+Z where it read to its input's end.
if [ -n "${mingw-}" ]; then
  mkdir "$work/ctrl-z"
  python3 "$(dirname "$0")/ctrl_z_cases.py" "$linux" "$work/ctrl-z"
  ctrl_z_run() { sh -c "$then_next_reader" "$work/out" "${program[@]}" < "$1" > "$work/rest" 2> "$work/err"; }
  for file in "$work"/ctrl-z/*.in; do
    name=${file%.in}
    tried_twice "Ctrl+Z case ${name##*/}" ctrl_z_run "$file"
    if [ "$status" != 0 ]; then
      result "Ctrl+Z case ${name##*/}" 1 "exit status $status, standard error: $(head -c 200 "$work/err")"
    elif ! cmp -s "$name.out" "$work/out"; then
      result "Ctrl+Z case ${name##*/}" 1 "output differs: $(cmp "$name.out" "$work/out" 2>&1)"
    elif ! cmp -s "$name.rest" "$work/rest" || [ -s "$work/err" ]; then
      result "Ctrl+Z case ${name##*/}" 1 "the next reader got $(wc -c < "$work/rest") bytes of" \
        "$(wc -c < "$name.rest"): $(od -c "$work/rest" | head -3)"
    else
      result "Ctrl+Z case ${name##*/}" 0
    fi
  done
fi

# Standard input already at an offset when the program starts: what a shell
# leaves after an earlier command read its part of the same open file.
at_offset() { # offset, command...
  python3 -c 'import os, sys; os.lseek(0, int(sys.argv[1]), os.SEEK_SET); os.execvp(sys.argv[2], sys.argv[2:])' "$@"
}
offset_run() { # offset, file
  at_offset "$1" sh -c "$then_next_reader" /dev/null "${program[@]}" < "$2" > "$work/out" 2> "$work/err"
}
offset_case() { # name, offset, file (a path), expected rest (a path)
  tried_twice "$1" offset_run "$2" "$3"
  if [ "$status" = 0 ] && cmp -s "$4" "$work/out" && [ ! -s "$work/err" ]; then
    result "$1" 0
  else
    result "$1" 1 "exit status $status, the next reader got $(wc -c < "$work/out") bytes: $(od -c "$work/out" | head -3)"
  fi
}
for run in "${files[@]}"; do
  { printf 'earlier line\n'; printf '1\nn\n\nrest\n'; } | { [ "$run" = lf ] && cat || line_ends; } > "$work/in.offset"
  printf 'rest\n' | { [ "$run" = lf ] && cat || line_ends; } > "$work/rest.offset"
  offset_case "rest from a file at an offset ($run)" "$(printf 'earlier line\n' | { [ "$run" = lf ] && cat || line_ends; } | wc -c)" \
    "$work/in.offset" "$work/rest.offset"
done
# Offsets past 2 GiB, which a 32-bit program reaches only with 64-bit file
# offsets: the dialogue at 3 GiB into a sparse file, and just before 2 GiB,
# so that it reads across that edge. Every 32-bit Linux build gets them: its
# ELF header's class (the fifth byte) is 1.
if [ -z "${mingw-}" ] && [ "$kind" != wasm ] && [ "$(od -An -tu1 -j4 -N1 "$build/wertetabelle" | tr -d ' ')" = 1 ]; then
  echo "NOTE: $kind is a 32-bit build: the cases past 2 GiB"
  for offset in 3221225472 2147483646; do
    (ulimit -S -f unlimited && truncate -s "$offset" "$work/in.large" && printf '1\nn\n\nrest\n' >> "$work/in.large")
    printf 'rest\n' > "$work/rest.large"
    offset_case "rest from a file at offset $offset" "$offset" "$work/in.large" "$work/rest.large"
    rm -f "$work/in.large"
  done
fi

# Input that cannot be read (closed): the dialogue ends at the first read.
"${program[@]}" <&- > "$work/out" 2> "$work/err"
status=$?
printf -- "$(text prompt)$(text goodbye)" | line_ends |
  cmp -s - "$work/out" && [ "$status" = 0 ] && [ ! -s "$work/err" ]
result "closed input: the prompt and the farewell" $? "exit status $status, $(od -c "$work/out" | head -3)"

if [ -n "${mingw-}" ]; then
  # From a pipe the program reads ahead and gives nothing back: the next
  # reader of the pipe gets what the program's one read left in it.
  { printf '1\nn\n\n'; for i in $(seq 2000); do echo "line $((10000 + i))"; done; } > "$work/in.pipe"
  cat "$work/in.pipe" | { "${program[@]}" > /dev/null 2> "$work/err"; cat > "$work/after"; }
  tail -c +4097 "$work/in.pipe" | cmp -s - "$work/after" && [ ! -s "$work/err" ]
  result "a pipe: the next reader gets what was not read ahead" $? "it got $(wc -c < "$work/after") bytes"
fi

# Output that cannot be written: the dialogue runs to its end all the same,
# and no rows are formatted once the first write has failed: two seconds of
# CPU time at most (ulimit -t), where the largest count's rows take more.
printf '2147483647\nj\n5\nn\n' > "$work/in.full"
(ulimit -S -t 2 && exec "${program[@]}" < "$work/in.full" > /dev/full 2> "$work/err")
status=$?
[ "$status" = 0 ] && [ ! -s "$work/err" ]
result "a full disk: ends with status 0" $? "exit status $status, $(head -c 200 "$work/err")"

# The offset of this shell's descriptor 4, which it shares with the program.
offset_of_4() { sed -n 's/^pos:[[:space:]]*//p' "/proc/$$/fdinfo/4"; }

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
past() { [ "$(offset_of_4)" -ge "$1" ]; }

# Another process at the same open file while the program waits to write
# its tables into a pipe that nobody reads yet: a reader that takes bytes,
# or (Windows, which reads the file again to give back) a writer that
# changes one the program has read. Either way nothing reaches two readers,
# and the next reader goes on from where the file's offset then is. The pipe
# is read only once the other process is done.
meanwhile_run() { # input (a path), offset the program has read to, what the other process does
  exec 4< "$1"
  rm -f "$work/go"
  mkfifo "$work/go"
  { { "${program[@]}" <&4 2> "$work/err"; echo $? > "$work/status"; } | { read -r _ < "$work/go"; cat > /dev/null; }; } &
  local pid=$!
  eventually past "$2" || echo "the program never read to offset $2"
  eval "$3"
  echo > "$work/go"
  wait "$pid"
  cat <&4 > "$work/after"
  exec 4<&-
}
meanwhile_case() { # what the other process does: read, change, rewind or truncate
  # The count comes in the program's second read, so that the read the
  # program waits after starts past the file's start.
  { printf ' %.0s' $(seq 4096); printf '123456\nn\n\n'; for i in $(seq 2000); do echo "line $((10000 + i))"; done; } \
    > "$work/in.meanwhile"
  case $1 in
    read) meanwhile_run "$work/in.meanwhile" 8192 'dd bs=100 count=1 <&4 of="$work/taken" 2>/dev/null'
          tail -c +8293 "$work/in.meanwhile" > "$work/expected" ;;
    change) meanwhile_run "$work/in.meanwhile" 8192 \
              'printf X | dd of="$work/in.meanwhile" bs=1 seek=4200 conv=notrunc 2>/dev/null'
            tail -c +8193 "$work/in.meanwhile" > "$work/expected" ;;
    # Moves the shared offset back to the start: the next reader starts there.
    rewind) meanwhile_run "$work/in.meanwhile" 8192 "python3 -c 'import os; os.lseek(4, 0, os.SEEK_SET)'"
            cp "$work/in.meanwhile" "$work/expected" ;;
    # Empties the file: there is nothing left to give back.
    truncate) meanwhile_run "$work/in.meanwhile" 8192 ': > "$work/in.meanwhile"'
              : > "$work/expected" ;;
  esac
  cmp -s "$work/expected" "$work/after" && [ ! -s "$work/err" ] && [ "$(cat "$work/status")" = 0 ]
  result "another process meanwhile ($1): nothing given twice" $? \
    "the next reader got $(wc -c < "$work/after") bytes, from: $(head -c 30 "$work/after")"
}
# Another reader between two reads of the program: its first read holds the
# count and line feeds only, the reader takes 3 bytes after them, and the
# program's second read the answer. The next reader starts where it does on
# Linux, which the Linux build shows in the same run.
between_reads_case() {
  { printf '123456'; printf '\n%.0s' $(seq 4090); for _ in $(seq 500); do printf '\n\nn'; done; } > "$work/in.between"
  local other='dd bs=3 count=1 <&4 of=/dev/null 2>/dev/null'
  local saved=("${program[@]}")
  program=("$linux")
  meanwhile_run "$work/in.between" 4096 "$other"
  mv "$work/after" "$work/expected"
  program=("${saved[@]}")
  meanwhile_run "$work/in.between" 4096 "$other"
  cmp -s "$work/expected" "$work/after" && [ ! -s "$work/err" ] && [ "$(cat "$work/status")" = 0 ]
  result "another reader between two reads: the next reader starts as on Linux" $? \
    "it got $(wc -c < "$work/after") bytes, Linux's $(wc -c < "$work/expected")"
}
if [ "$kind" != wasm ]; then
  meanwhile_case read
  meanwhile_case rewind
  meanwhile_case truncate
  between_reads_case
fi
if [ -n "${mingw-}" ]; then
  meanwhile_case change
fi

said_goodbye() { # file
  local goodbye
  goodbye=$(text goodbye)
  [ "$(tail -c "${#goodbye}" "$1")" = "$goodbye" ]
}

# On a pipe held open: after "n" and its line end the program still waits
# for one more byte. Were the line end taken apart (CR and LF), it would not.
held_open_case() { # input (printf format)
  mkfifo "$work/fifo"
  "${program[@]}" < "$work/fifo" > "$work/out" 2> "$work/err" &
  local pid=$!
  exec 3> "$work/fifo"
  # One byte at a time, each once the program waits for it, so that each
  # read takes one.
  printf -- "$1" | line_ends > "$work/held"
  while IFS= read -r -n 1 -d '' byte; do
    eventually sleeps_reading "$pid" "$work/fifo" || break
    # In a subshell: a program that has already ended leaves no reader.
    (printf '%s' "${byte:-$'\n'}" >&3) 2>/dev/null || break
  done < "$work/held"
  eventually said_goodbye "$work/out"
  # Every byte is in the pipe, so a read that sleeps now is the final wait.
  if eventually sleeps_reading "$pid" "$work/fifo"; then
    result "held open: waits after the reply" 0
  else
    result "held open: waits after the reply" 1 "ended before the final byte: $(tail -c 40 "$work/out")"
  fi
  # In a subshell: a program that has already ended leaves no reader.
  (printf 'x' >&3) 2>/dev/null
  exec 3>&-
  wait "$pid"
  result "held open: ends with status 0" $? "exit status"
  rm -f "$work/fifo"
}
held_open_case '1\nn\n'

# The programs' hardening, as the packages carry it.
if [ -n "${mingw-}" ]; then
  # What Explorer and package managers read: the version resource and the
  # manifest, with this build's version.
  version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
  # The manifest's version is four numbers.
  numbers=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  resources=$("$mingw-windres" -i "$build/wertetabelle.exe" -O rc 2>&1)
  for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" '"ProductName", "wertetabelle"' \
               '"OriginalFilename", "wertetabelle.exe"' '"LegalCopyright", "Copyright' '"FileDescription", "' \
               "version=\"\"$numbers.0\"\"" '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
    grep -qF -- "$value" <<<"$resources"
    result "the .exe's resources hold $value" $? "$(head -c 3000 <<<"$resources")"
  done
  flags=$("$mingw-objdump" -p "$build/wertetabelle.exe" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
  # High-entropy address space is a 64-bit program's.
  wanted=(NX_COMPAT DYNAMIC_BASE)
  [ "$processor" = i686 ] || wanted+=(HIGH_ENTROPY_VA)
  for flag in "${wanted[@]}"; do
    grep -qw "$flag" <<<"$flags"
    result "the .exe has $flag" $? "$flags"
  done
elif [ "$kind" = wasm ]; then
  head -c 4 "$build/wertetabelle" | cmp -s - <(printf '\0asm')
  result "the program is a WebAssembly module" $? "$(head -c 16 "$build/wertetabelle" | od -c)"
  # A Release module: no debug sections, its buffers zeroed memory.
  sections=$(llvm-objdump-14 -h "$build/wertetabelle")
  ! grep -q debug <<<"$sections" && [ "$(stat -c %s "$build/wertetabelle")" -le 24576 ]
  result "the module is at most 24 KiB, with no debug sections" $? "$(stat -c %s "$build/wertetabelle") bytes: $sections"
else
  type=$(readelf -h "$build/wertetabelle" | grep 'Type:')
  grep -q 'DYN' <<<"$type"
  result "the program is position-independent" $? "$type"
  dynamic=$(readelf -d "$build/wertetabelle")
  grep -q 'BIND_NOW' <<<"$dynamic" && readelf -l "$build/wertetabelle" | grep -q GNU_RELRO
  result "read-only relocations, bound at start" $? "$dynamic"
  if command -v hardening-check >/dev/null; then
    # Debian 12's own start files carry no control-flow protection note, so
    # no program here has one; every other check says yes.
    hardening=$(hardening-check --nocfprotection "$build/wertetabelle" 2>/dev/null)
    result "hardening-check --nocfprotection" $? "$hardening"
  fi
fi

# Raspberry Pi OS calls the ARMv6 of the Raspberry Pi 1, Zero and Zero W
# armhf too. There an armhf program dies at its first instruction, since
# Debian's armhf start files and C library need ARMv7; so the armhf package
# does not install there, and names the armel archive, which runs there.
armhf_on_armv6() {
  local status machine version
  # In a shell of its own, which tells of the signal where nobody reads it.
  status=$( (printf '1\nn\n' | qemu-arm -cpu arm1176 -L "$sysroot" -E LD_LIBRARY_PATH="$sysroot/lib" \
    "$build/wertetabelle" > /dev/null 2>&1; echo $?) 2> /dev/null)
  [ "$status" = 132 ]
  result "the armhf program needs ARMv7: SIGILL on an arm1176" $? \
    "exit status $status: if it runs on ARMv6, the package need not refuse to install there"
  rm -rf "$work/control" "$work/fake"
  dpkg-deb -e "$build"/wertetabelle_*_armhf.deb "$work/control"
  mkdir "$work/fake"
  version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
  armel=$(awk '!/^#/ && $1 == "armel" { print $5 }' "$(dirname "$0")/../packaging/targets")
  for machine in armv6l armv5tel armv7l armv8l aarch64; do
    printf '#!/bin/sh\necho %s\n' "$machine" > "$work/fake/uname"
    chmod +x "$work/fake/uname"
    for action in install upgrade abort-upgrade; do
      PATH="$work/fake:$PATH" sh "$work/control/preinst" "$action" 1.1.0 > "$work/out" 2> "$work/err"
      status=$?
      case $machine/$action in
        armv[56]*/install | armv[56]*/upgrade)
          [ "$status" = 1 ] && [ ! -s "$work/out" ] && grep -q "$machine" "$work/err" &&
            grep -qF "wertetabelle-$version-$armel.tar.gz" "$work/err"
          result "the armhf package refuses to $action on $machine, naming the $armel archive" $? \
            "exit status $status: $(cat "$work/out" "$work/err")" ;;
        *)
          [ "$status" = 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ]
          result "the armhf package's preinst lets $action go on on $machine" $? \
            "exit status $status: $(cat "$work/out" "$work/err")" ;;
      esac
    done
  done
  # A uname that fails: the install goes on, and says it could not look.
  printf '#!/bin/sh\nexit 1\n' > "$work/fake/uname"
  PATH="$work/fake:$PATH" sh "$work/control/preinst" install > "$work/out" 2> "$work/err"
  status=$?
  [ "$status" = 0 ] && [ ! -s "$work/out" ] && grep -q "uname -m names no processor" "$work/err"
  result "the armhf package's preinst installs where uname fails, and says so" $? \
    "exit status $status: $(cat "$work/out" "$work/err")"
}

check_static() { # path of a static program
  local headers
  headers=$(readelf -l -d "$1")
  ! grep -qE 'INTERP|NEEDED' <<<"$headers"
  result "the static program needs no libraries" $? "$headers"
  printf '1\nn\n' | "${emulator[@]}" "$1" > "$work/out"
  printf '1\nn\n' | "$linux" | cmp -s - "$work/out"
  result "the static program runs" $? "wrote something else"
}

# The packages: every one listed in SHA256SUMS, which checks them.
if [ "$kind" = wasm ]; then
  : # the module is the release's file, as it is
elif [ -z "${mingw-}" ] && [ -z "$package" ]; then
  # No Debian package: the static archive alone.
  (cd "$build" && cmake --build . --target package >/dev/null 2>&1)
  result "package" $? "the package target failed"
  tar -xzf "$build"/wertetabelle-*-linux-"$archive".tar.gz -C "$work"
  check_static "$(ls "$work"/wertetabelle-*-linux-"$archive"/wertetabelle)"
elif (cd "$build" && cmake --build . --target package >/dev/null 2>&1); then
  (cd "$build" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1)
  result "SHA256SUMS" $? "$(cat "$build/SHA256SUMS")"
  if [ -n "${mingw-}" ]; then
    zip=$(ls "$build"/wertetabelle-*-windows-"$processor".zip)
    contents=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
    version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
    for file in wertetabelle.exe LIESMICH.txt LICENSE.txt; do
      grep -qxF "wertetabelle-$version-windows-$processor/$file" <<<"$contents"
      result "zip holds $file" $? "holds: $contents"
    done
    # Notepad and every other Windows editor take CR LF line ends.
    for file in LIESMICH.txt LICENSE.txt; do
      python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = z.read(next(n for n in z.namelist() if n.endswith("/" + sys.argv[2])))
sys.exit(not (text.count(b"\n") > 0 and text.count(b"\n") == text.count(b"\r\n")))' "$zip" "$file"
      result "$file in the zip has CR LF line ends" $? "bare LF or CR found"
    done
  else
    info=$(dpkg-deb --info "$build"/wertetabelle_*_"$package".deb)
    grep -q "^ Architecture: $package\$" <<<"$info" && grep -q '^ Depends: libc6 (>= ' <<<"$info"
    result "$package package" $? "$info"
    [ "$package" != armhf ] || armhf_on_armv6
    tar -xzf "$build"/wertetabelle-*-linux-"$archive".tar.gz -C "$work"
    check_static "$(ls "$work"/wertetabelle-*-linux-"$archive"/wertetabelle)"
  fi
else
  result "package" 1 "the package target failed"
fi

echo "$kind: $passed passed, $failed failed"
[ "$failed" = 0 ]
