#!/usr/bin/env bash
# usage: tests/needed_libraries_test.sh PROGRAM
#
# The program needs the C library only: a C++ runtime among its needed
# libraries would cost start-up time on every run. WERTETABELLE_PROGRAM, where
# set, names the program to check instead (an installed one).
set -eu
program=${WERTETABELLE_PROGRAM:-$1}
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != libc.so.6 ]; then
  echo "FAILED: $program needs: $needed"
  exit 1
fi
echo "$program needs only libc.so.6"
