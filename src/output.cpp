#include "output.h"

#include <algorithm>
#include <cstring>

#include "stream.h"

void write_text(Output& out, std::string_view text) {
    // The platform fixes line_end, which cppcheck takes for a slip.
    // cppcheck-suppress knownConditionTrueFalse
    if constexpr (line_end == "\n") {
        write_bytes(out, text);
    } else {
        // The texts are short: a few line feeds each.
        std::size_t start = 0;
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
            write_bytes(out, {text.data() + start, at - start});
            write_bytes(out, line_end);
            start = at + 1;
        }
        write_bytes(out, {text.data() + start, text.size() - start});
    }
}

void write_bytes(Output& out, std::string_view bytes) {
    // Every write to the stream but a flush is one whole buffer, as a pipe
    // takes its bytes fastest when each write fills it exactly.
    constexpr std::size_t whole = sizeof out.buffer;
    for (std::size_t done = 0; !out.failed && done < bytes.size();) {
        const std::size_t part = std::min(bytes.size() - done, whole - out.filled);
        std::memcpy(out.buffer + out.filled, bytes.data() + done, part);
        out.filled += part;
        done += part;
        if (out.filled == whole) {
            flush(out);
        }
    }
}

void flush(Output& out) {
    if (!out.failed && out.filled > 0 && !write_output(out.fd, out.buffer, out.filled)) {
        out.failed = true;
    }
    out.filled = 0;
}
