// How a Windows text-mode read turns a file's bytes into the bytes it hands
// out: CR LF becomes a line feed, a Ctrl+Z ends the file, and a CR at the
// very end of what was read is kept back until the next read shows whether a
// line feed follows it. Plain code with no system calls, so that it is tested
// on every platform; the Windows side of the streams uses it to give back
// exactly the file's bytes that the program did not use.
#pragma once

#include <cstddef>

// A read took the file's bytes `raw`, and text mode handed them out as the
// `size` bytes in `buffer`, of which the program used the first `used`.
// Returns how many of the raw bytes those `used` bytes are, or -1 unless the
// raw bytes, translated again, give exactly the bytes in `buffer` with
// nothing after them but what a Ctrl+Z ended or one CR kept back: another
// reader during the read, or a change of the file since, gives nothing back.
int raw_bytes_used(const char* raw, int raw_size, const char* buffer, std::size_t size, std::size_t used);
