// Buffered writing to one standard stream.
//
// Text collects in a fixed buffer and goes to the stream on flush, when the
// buffer fills, or right before a block is written through. The first write
// that the stream refuses marks the output failed: from then on every write
// is dropped without a word, and callers may test `failed` to skip work whose
// result nobody would see.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

struct Output {
    std::FILE* file;
    bool failed = false;
    std::size_t used = 0;
    char buffer[64 * 1024];
};

void write_text(Output& out, std::string_view text);

// Hands out room for at least `size` bytes (at most sizeof buffer) at the end
// of the buffer; the caller fills it and passes the end of what it wrote to
// `commit`.
char* room(Output& out, std::size_t size);
void commit(Output& out, const char* end);

// Writes what is buffered, then `size` bytes straight from `data`, sparing
// large blocks a copy through the buffer.
void write_through(Output& out, const char* data, std::size_t size);

void flush(Output& out);
