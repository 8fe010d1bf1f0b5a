#include "output.h"

#include <algorithm>
#include <cstring>

#include "stream.h"

namespace {

void send(Output& out, const char* data, std::size_t size) {
    if (!out.failed && size > 0 && !write_output(out.fd, data, size)) {
        out.failed = true;
    }
}

}  // namespace

void write_text(Output& out, std::string_view text) {
    // True on one platform, false on the other.
    // cppcheck-suppress knownConditionTrueFalse
    if constexpr (line_end == "\n") {
        write_bytes(out, text);
    } else {
        // The texts are short: a few line feeds each.
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n')) {
            write_bytes(out, text.substr(0, at));
            write_bytes(out, line_end);
            text.remove_prefix(at + 1);
        }
        write_bytes(out, text);
    }
}

void write_bytes(Output& out, std::string_view bytes) {
    // Every write to the stream but a flush is one whole buffer, as a pipe
    // takes its bytes fastest when each write fills it exactly: the buffer is
    // topped up first, whole buffers of a large block go out straight from it,
    // which spares a copy, and the rest waits in the buffer.
    constexpr std::size_t whole = sizeof out.buffer;
    while (!out.failed && !bytes.empty()) {
        if (out.used == 0 && bytes.size() >= whole) {
            send(out, bytes.data(), whole);
            bytes.remove_prefix(whole);
            continue;
        }
        const std::size_t part = std::min(bytes.size(), whole - out.used);
        std::memcpy(out.buffer + out.used, bytes.data(), part);
        out.used += part;
        bytes.remove_prefix(part);
        if (out.used == whole) {
            flush(out);
        }
    }
}

void flush(Output& out) {
    send(out, out.buffer, out.used);
    out.used = 0;
}
