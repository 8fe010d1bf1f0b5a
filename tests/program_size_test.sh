#!/usr/bin/env bash
# usage: tests/program_size_test.sh PROGRAM
#
# The Release program stays small: at most 24 KiB in all and 8 KiB of
# initialised data. Its buffers and its block of zero rows (some 105 KiB,
# as `size` shows) are zeroed storage, which takes no room in the file; one
# byte of them given a value would put them all in it.
set -eu
program=$1
bytes=$(stat -c %s "$program")
data=$(size "$program" | awk 'NR == 2 { print $2 }')
if [ "$bytes" -gt 24576 ] || [ "$data" -gt 8192 ]; then
  echo "FAILED: $program has $bytes bytes, $data of them initialised data"
  exit 1
fi
echo "$program: $bytes bytes, $data of initialised data"
