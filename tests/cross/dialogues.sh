# Part of tests/wertetabelle_cross_test.sh, which sets up the run and
# sources it.
#
# Whole dialogues, their bytes compared with the Linux program's, from a
# file (on Windows with LF and with CR LF line ends) and through pipes.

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
    judge "$1 ($run)" "$work/expected" "$work/out"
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
