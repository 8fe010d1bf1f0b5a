# Part of tests/wertetabelle_cross_test.sh, which sets up the run and
# sources it.
#
# Another process at the same open file while the program waits, or between
# two of its reads.

# The offset of this shell's descriptor 4, which it shares with the program.
offset_of_4() { sed -n 's/^pos:[[:space:]]*//p' "/proc/$$/fdinfo/4"; }

past() { [ "$(offset_of_4)" -ge "$1" ]; }

# Another process at the same open file while the program waits to write
# its tables into a pipe that nobody reads yet: a reader that takes bytes,
# or (Windows, which reads the file again to give back) a writer that
# changes one the program has read. Either way nothing reaches two readers,
# and the next reader goes on from where the file's offset then is. The pipe
# is read only once the other process is done.
meanwhile_run() { # input (a path), offset the program has read to, what the other process does
  exec 4< "$1"
  rm -f "$work/go"
  mkfifo "$work/go"
  { { "${program[@]}" <&4 2> "$work/err"; echo $? > "$work/status"; } | { read -r _ < "$work/go"; cat > /dev/null; }; } &
  local pid=$!
  started+=("$pid")
  eventually past "$2" || echo "the program never read to offset $2"
  eval "$3"
  echo > "$work/go"
  wait "$pid"
  started=()
  cat <&4 > "$work/after"
  exec 4<&-
}
meanwhile_case() { # what the other process does: read, change, rewind or truncate
  # The count comes in the program's second read, so that the read the
  # program waits after starts past the file's start.
  { printf ' %.0s' $(seq 4096); printf '123456\nn\n\n'; for i in $(seq 2000); do echo "line $((10000 + i))"; done; } \
    > "$work/in.meanwhile"
  case $1 in
    read) meanwhile_run "$work/in.meanwhile" 8192 'dd bs=100 count=1 <&4 of="$work/taken" 2>/dev/null'
          tail -c +8293 "$work/in.meanwhile" > "$work/expected" ;;
    change) meanwhile_run "$work/in.meanwhile" 8192 \
              'printf X | dd of="$work/in.meanwhile" bs=1 seek=4200 conv=notrunc 2>/dev/null'
            tail -c +8193 "$work/in.meanwhile" > "$work/expected" ;;
    # Moves the shared offset back to the start: the next reader starts there.
    rewind) meanwhile_run "$work/in.meanwhile" 8192 "python3 -c 'import os; os.lseek(4, 0, os.SEEK_SET)'"
            cp "$work/in.meanwhile" "$work/expected" ;;
    # Empties the file: there is nothing left to give back.
    truncate) meanwhile_run "$work/in.meanwhile" 8192 ': > "$work/in.meanwhile"'
              : > "$work/expected" ;;
  esac
  cmp -s "$work/expected" "$work/after" && [ ! -s "$work/err" ] && [ "$(cat "$work/status")" = 0 ]
  result "another process meanwhile ($1): nothing given twice" $? \
    "the next reader got $(wc -c < "$work/after") bytes, from: $(head -c 30 "$work/after")"
}
# Another reader between two reads of the program: its first read holds the
# count and line feeds only, the reader takes 3 bytes after them, and the
# program's second read the answer. The next reader starts where it does on
# Linux, which the Linux build shows in the same run.
between_reads_case() {
  { printf '123456'; printf '\n%.0s' $(seq 4090); for _ in $(seq 500); do printf '\n\nn'; done; } > "$work/in.between"
  local other='dd bs=3 count=1 <&4 of=/dev/null 2>/dev/null'
  local saved=("${program[@]}")
  program=("$linux")
  meanwhile_run "$work/in.between" 4096 "$other"
  mv "$work/after" "$work/expected"
  program=("${saved[@]}")
  meanwhile_run "$work/in.between" 4096 "$other"
  cmp -s "$work/expected" "$work/after" && [ ! -s "$work/err" ] && [ "$(cat "$work/status")" = 0 ]
  result "another reader between two reads: the next reader starts as on Linux" $? \
    "it got $(wc -c < "$work/after") bytes, Linux's $(wc -c < "$work/expected")"
}
if [ "$kind" != wasm ]; then
  meanwhile_case read
  meanwhile_case rewind
  meanwhile_case truncate
  between_reads_case
fi
if [ -n "${mingw-}" ]; then
  meanwhile_case change
fi
