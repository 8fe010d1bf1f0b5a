# Part of tests/wertetabelle_cross_test.sh, which sets up the run and
# sources it.
#
# What the program leaves of a file for its next reader: after each
# dialogue, at a Ctrl+Z (Windows), from an offset and past 2 GiB.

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
    judge "rest $1 ($run)" "$work/rest.$run" "$work/out"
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
    judge "Ctrl+Z case ${name##*/}" "$name.out" "$work/out" "$name.rest" "$work/rest"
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
  judge "$1" "$4" "$work/out"
}
for run in "${files[@]}"; do
  printf 'earlier line\n' | in_form "$run" > "$work/earlier"
  { cat "$work/earlier"; printf '1\nn\n\nrest\n' | in_form "$run"; } > "$work/in.offset"
  printf 'rest\n' | in_form "$run" > "$work/rest.offset"
  offset_case "rest from a file at an offset ($run)" "$(wc -c < "$work/earlier")" "$work/in.offset" "$work/rest.offset"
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
