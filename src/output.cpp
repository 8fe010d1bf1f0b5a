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
    // Every write to the stream but a flush is one whole buffer, as a pipe
    // takes its bytes fastest when each write fills it exactly: the buffer is
    // topped up first, whole buffers of a large text go out straight from it,
    // and the rest waits in the buffer.
    constexpr std::size_t whole = sizeof out.buffer;
    while (!out.failed && !text.empty()) {
        if (out.used == 0 && text.size() >= whole) {
            send(out, text.data(), whole);
            text.remove_prefix(whole);
            continue;
        }
        const std::size_t part = std::min(text.size(), whole - out.used);
        std::memcpy(out.buffer + out.used, text.data(), part);
        out.used += part;
        text.remove_prefix(part);
        if (out.used == whole) {
            flush(out);
        }
    }
}

void flush(Output& out) {
    send(out, out.buffer, out.used);
    out.used = 0;
}
