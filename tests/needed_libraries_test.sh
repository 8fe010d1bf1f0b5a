#!/usr/bin/env bash
# usage: tests/needed_libraries_test.sh PROGRAM
#
# The program needs the C library only: a C++ runtime among its needed
# libraries would cost start-up time on every run.
set -eu
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != libc.so.6 ]; then
  echo "FAILED: $1 needs: $needed"
  exit 1
fi
echo "$1 needs only libc.so.6"
