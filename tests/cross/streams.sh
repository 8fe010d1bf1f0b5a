# Part of tests/wertetabelle_cross_test.sh, which sets up the run and
# sources it.
#
# Standard streams that cannot be read or written, and a pipe that the
# program reads ahead of (Windows).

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
