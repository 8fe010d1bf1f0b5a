#include "output.h"

#include <algorithm>
#include <cstring>

namespace {

void send(Output& out, const char* data, std::size_t size) {
    if (out.failed || size == 0) {
        return;
    }
    if (std::fwrite(data, 1, size, out.file) != size || std::fflush(out.file) != 0) {
        out.failed = true;
    }
}

}  // namespace

void write_text(Output& out, std::string_view text) {
    if (out.failed) {
        return;
    }
    if (text.size() > sizeof out.buffer - out.used) {
        flush(out);
        if (text.size() > sizeof out.buffer) {
            send(out, text.data(), text.size());
            return;
        }
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.used += text.size();
}

void write_through(Output& out, const char* data, std::size_t size) {
    // Every write is one whole buffer, as a pipe takes its bytes fastest when
    // each write fills it exactly: the buffer is topped up from `data` first,
    // whole buffers go out straight from `data`, and the rest waits in the
    // buffer.
    constexpr std::size_t whole = sizeof out.buffer;
    if (out.used > 0) {
        const std::size_t top_up = std::min(size, whole - out.used);
        write_text(out, {data, top_up});
        data += top_up;
        size -= top_up;
        if (out.used < whole) {
            return;
        }
        flush(out);
    }
    for (; size >= whole; data += whole, size -= whole) {
        send(out, data, whole);
    }
    write_text(out, {data, size});
}

void flush(Output& out) {
    send(out, out.buffer, out.used);
    out.used = 0;
}
