#!/usr/bin/env bash
# usage: tests/small_stack_test.sh PROGRAM
#
# The program runs every count on a small stack (ulimit -s 22), with an
# empty environment, so that the limit is nearly all the program's: its
# buffers are in static storage, and no table grows the stack. Up to 18 KiB
# a start-up fails now and then, of /bin/true as of this program (4 to 7 in
# 300 at 16 and 18 KiB, measured once), since the kernel puts the top of the
# stack up to 8 KiB below where the limit counts from; none failed in 300
# at 20 KiB. 22 KiB leaves a
# margin over that, and is less than the block of zero rows alone would take
# on the stack (zero_rows.cpp holds it to over 24000 bytes). A run that dies
# of a signal before it has written a byte is such a start-up, and is tried
# again, twice at most; a fault of the program fails every time.
# WERTETABELLE_PROGRAM, where set, names the program to run instead (an
# installed one).
set -u
program=${WERTETABELLE_PROGRAM:-$1}
limit_kib=22
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

small_stack() { (ulimit -s "$limit_kib" && exec env -i "$@"); }

# Without this the cases below would prove nothing about the limit.
if ! printf 'x' | small_stack /bin/cat > "$work/cat" || [ "$(cat "$work/cat")" != x ]; then
  echo "SKIPPED: /bin/cat itself does not run with ulimit -s $limit_kib here"
  exit 77
fi

failed=0
# Each input once: the small tables, the first row of zeros, the blocks of
# zero rows, and several passes of them.
for input in '0\nn\n' '31\nn\n' '32\nn\n' '40\nn\n' '1000\nn\n' '123456\nn\n' '40\nj\n2000\nj\n5\nn\n'; do
  printf -- "$input" > "$work/in"
  # Each run has seconds, where it takes milliseconds: a program that never
  # ends fails its case.
  timeout 10 "$program" < "$work/in" > "$work/expected"
  for try in 1 2 3; do
    small_stack timeout 10 "$program" < "$work/in" > "$work/out" 2> "$work/err"
    status=$?
    if [ "$status" -le 128 ] || [ -s "$work/out" ]; then break; fi
  done
  if [ "$status" != 0 ] || [ -s "$work/err" ] || ! cmp -s "$work/expected" "$work/out"; then
    echo "FAILED: $input with ulimit -s $limit_kib: exit status $status, $(wc -c < "$work/out") bytes" \
      "of $(wc -c < "$work/expected"), standard error: $(head -c 200 "$work/err")"
    failed=1
    break
  fi
done
[ "$failed" = 0 ] && echo "every count runs with ulimit -s $limit_kib"
exit "$failed"
