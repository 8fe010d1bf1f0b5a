#!/usr/bin/env bash
# usage: tests/wertetabelle_windows_test.sh WINDOWS_BUILD_DIR LINUX_PROGRAM
#
# Runs the Windows build under Wine with input from a file, once with CR LF
# and once with bare LF line ends, and once more with both streams on pipes,
# and compares the exact bytes: they must be what the Linux build writes for
# the same dialogue, with every line feed turned into CR LF. Then packs the
# Windows zip and checks what it holds.
set -u
build=$1
linux=$2
exe=$build/wertetabelle.exe
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wine-prefix} WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wine's first start sets up its prefix and talks about it; later runs are quiet.
"$wine" wineboot --init >/dev/null 2>&1

passed=0
failed=0
result() { # name, ok (0/1), detail
  if [ "$2" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1: $3"; fi
}
crlf() { perl -pe 's/\n/\r\n/g'; }

run_case() { # name, input (printf format with LF line ends), expected output or empty for the Linux one
  printf "$2" > "$work/in.lf"
  crlf < "$work/in.lf" > "$work/in.crlf"
  if [ -n "${3-}" ]; then
    printf "$3" > "$work/expected"
  else
    "$linux" < "$work/in.lf" | crlf > "$work/expected"
  fi
  for run in lf crlf "crlf, pipes"; do
    if [ "$run" = "crlf, pipes" ]; then
      cat "$work/in.crlf" | "$wine" "$exe" 2> "$work/err" | cat > "$work/out"
      status=${PIPESTATUS[1]}
    else
      "$wine" "$exe" < "$work/in.$run" > "$work/out" 2> "$work/err"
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
  '\r\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t\r\n\tZahl n = 0 : 1\r\n\tZahl n = 1 : 2\r\n\r\n\tZahl n = 0 : 1\r\n\tZahl n = 1 : 1\r\n\r\n\r\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...'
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

# The zip for Windows: the program and how to run it.
if (cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null 2>&1); then
  zip=$(ls "$work"/package/*.zip)
  contents=$(python3 -c 'import sys, zipfile; print("\n".join(n.split("/", 1)[-1] for n in zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
  if grep -qx 'wertetabelle.exe' <<<"$contents" && grep -qx 'LIESMICH.txt' <<<"$contents"; then
    result "zip" 0
  else
    result "zip" 1 "holds: $contents"
  fi
else
  result "zip" 1 "cpack failed"
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
