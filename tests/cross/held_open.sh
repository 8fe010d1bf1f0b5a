# Part of tests/wertetabelle_cross_test.sh, which sets up the run and
# sources it.
#
# Input on a pipe held open, one byte at a time, and the final wait.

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
  started+=("$pid")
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
  started=()
  rm -f "$work/fifo"
}
held_open_case '1\nn\n'
