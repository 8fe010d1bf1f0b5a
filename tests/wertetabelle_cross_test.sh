#!/usr/bin/env bash
# usage: tests/wertetabelle_cross_test.sh windows|arm64 BUILD_DIR LINUX_PROGRAM
#
# Runs a cross build, the Windows one under Wine or the arm64 one under
# qemu-aarch64, with input from a file (for Windows once with CR LF and once
# with bare LF line ends) and once more with both streams on pipes, and
# compares the exact bytes with what the Linux build on this machine writes
# for the same dialogue (on Windows with every line feed turned into CR LF).
# Then packs the build and checks what its packages hold.
set -u
kind=$1
build=$(cd "$2" && pwd)
linux=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$kind" = windows ]; then
  wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix} WINEDEBUG=-all
  # Wine's first start sets up its prefix and talks about it; later runs are quiet.
  "$wine" wineboot --init >/dev/null 2>&1
  program=("$wine" "$build/wertetabelle.exe")
  line_ends() { perl -pe 's/\n/\r\n/g'; }
  runs=(lf crlf "crlf, pipes")
  files=(lf crlf)
else
  program=(qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/wertetabelle")
  line_ends() { cat; }
  runs=(lf "lf, pipes")
  files=(lf)
fi

passed=0
failed=0
result() { # name, ok (0/1), detail
  if [ "$2" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $3"; fi
}

run_case() { # name, input (printf format with LF line ends), expected output or empty for the Linux one
  printf "$2" > "$work/in.lf"
  line_ends < "$work/in.lf" > "$work/in.crlf"
  if [ -n "${3-}" ]; then
    printf "$3" | line_ends > "$work/expected"
  else
    "$linux" < "$work/in.lf" | line_ends > "$work/expected"
  fi
  for run in "${runs[@]}"; do
    if [ "${run#*, }" = pipes ]; then
      cat "$work/in.${run%, pipes}" | "${program[@]}" 2> "$work/err" | cat > "$work/out"
      status=${PIPESTATUS[1]}
    else
      "${program[@]}" < "$work/in.$run" > "$work/out" 2> "$work/err"
      status=$?
    fi
    if [ "$status" != 0 ]; then
      result "$1 ($run)" 1 "exit status $status"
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
run_case "file ends after the reply" '3\nn\n'
run_case "three passes" '1\nj\n2\nJ\n13\nn\n\n'
run_case "count and reply on one line" '5 j\n7\nnein\n'
run_case "blank lines" '  \n\n 2 \n\n n\n\n'
run_case "ja drops its line" '1\nja\n2\nn\n'
run_case "0x1A" '0x1A'
run_case "12abc" '12abc'
run_case "empty input" ''
run_case "end after j" '4\nj\n'
run_case "wrap rows" '40\nn\n'
run_case "2^31" '2147483648\nn\n'
# Past row 34 the rows come from blocks of 10,000 formatted once with CR LF:
# block edges, and the index gaining a digit at 100000.
run_case "zero rows" '123456\nn\n'

# What the dialogue did not consume stays in the file for the next command
# that reads it, counted in the file's own bytes (CR LF on Windows).
rest_case() { # name, dialogue (printf format), rest (printf format)
  for run in "${files[@]}"; do
    { printf "$2"; printf "$3"; } > "$work/in.lf"
    printf "$3" > "$work/rest.lf"
    line_ends < "$work/in.lf" > "$work/in.crlf"
    line_ends < "$work/rest.lf" > "$work/rest.crlf"
    # shellcheck disable=SC2016
    sh -c '"$@" > /dev/null; cat' sh "${program[@]}" < "$work/in.$run" > "$work/out" 2> "$work/err"
    if cmp -s "$work/rest.$run" "$work/out" && [ ! -s "$work/err" ]; then
      result "rest $1 ($run)" 0
    else
      result "rest $1 ($run)" 1 "the next reader got $(od -c "$work/out" | head -3)"
    fi
  done
}
every_byte=$(perl -e 'printf "\\%03o", $_ for 0..255')
rest_case "after a one-letter answer" '1\nn\n\n' 'next line\n'
rest_case "after nein" '1\nnei' 'n\nnext line\n'
rest_case "after a buffer of empty lines" "$(printf '\\n%.0s' $(seq 5000))1\\nn\\n\\n" 'rest\n'
rest_case "every byte value" '2\nN\n\n' "$every_byte"
rest_case "nothing left" '1\nn\n\n' ''

# On a pipe held open: after "n" and its line end the program still waits
# for one more byte. Were the line end taken apart (CR and LF), it would not.
held_open_case() { # input (printf format)
  mkfifo "$work/fifo"
  "${program[@]}" < "$work/fifo" > "$work/out" 2> "$work/err" &
  local pid=$!
  exec 3> "$work/fifo"
  printf "$1" | line_ends >&3
  for _ in $(seq 300); do
    grep -q 'Und tschuess \.\.\.$' "$work/out" 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  if kill -0 "$pid" 2>/dev/null; then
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

# The packages: every one listed in SHA256SUMS, which checks them.
if (cd "$build" && cmake --build . --target package >/dev/null 2>&1); then
  (cd "$build" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1)
  result "SHA256SUMS" $? "$(cat "$build/SHA256SUMS")"
  if [ "$kind" = windows ]; then
    contents=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$build"/wertetabelle-*-windows-x86_64.zip)
    for file in wertetabelle.exe LIESMICH.txt LICENSE.txt; do
      grep -qx "wertetabelle-[0-9.]*-windows-x86_64/$file" <<<"$contents"
      result "zip holds $file" $? "holds: $contents"
    done
  else
    info=$(dpkg-deb --info "$build"/wertetabelle_*_arm64.deb)
    grep -q '^ Architecture: arm64$' <<<"$info" && grep -q '^ Depends: libc6 (>= ' <<<"$info"
    result "arm64 package" $? "$info"
    tar -xzf "$build"/wertetabelle-*-linux-aarch64.tar.gz -C "$work"
    printf '1\nn\n' | qemu-aarch64 "$work"/wertetabelle-*-linux-aarch64/wertetabelle > "$work/out"
    printf '1\nn\n' | "$linux" | cmp -s - "$work/out"
    result "static program from the archive" $? "wrote something else"
  fi
else
  result "package" 1 "the package target failed"
fi

echo "$kind: $passed passed, $failed failed"
[ "$failed" = 0 ]
