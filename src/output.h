// Buffered writing to one standard stream.
//
// Bytes collect in a fixed buffer and go to the stream on flush or when the
// buffer fills: a write of bytes that fill the buffer goes out as a whole
// 64 KiB; a flush, or space reserved that the buffer no longer has, sends
// what it holds. The first
// write that the stream refuses marks the output failed: from then on every
// write is dropped without a word, and callers may test `failed` to skip work
// whose result nobody would see.
#pragma once

#include <cstddef>
#include <string_view>

struct Output {
    int fd;
    bool failed = false;
    std::size_t filled = 0;  // bytes in the buffer, not yet written
    alignas(4096) char buffer[64 * 1024];
};

// Writes one of the program's texts, whose line ends are line feeds; each goes
// out as the platform's line end.
void write_text(Output& out, std::string_view text);

// Writes bytes that are already in their output form, line ends included.
void write_bytes(Output& out, std::string_view bytes);

void flush(Output& out);

// Returns the end of the buffer, with space for at least `size` bytes (at
// most sizeof buffer) behind it; the caller writes there and passes the end
// of what it wrote to `mark_written`. Both are inline: the rows formatted one
// by one call them once each.
inline char* reserve_space(Output& out, std::size_t size) {
    if (size > sizeof out.buffer - out.filled) {
        flush(out);
    }
    return out.buffer + out.filled;
}

inline void mark_written(Output& out, const char* end) {
    out.filled = static_cast<std::size_t>(end - out.buffer);
}
