#include "output.h"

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

char* room(Output& out, std::size_t size) {
    if (size > sizeof out.buffer - out.used) {
        flush(out);
    }
    return out.buffer + out.used;
}

void commit(Output& out, const char* end) { out.used = static_cast<std::size_t>(end - out.buffer); }

void write_through(Output& out, const char* data, std::size_t size) {
    flush(out);
    send(out, data, size);
}

void flush(Output& out) {
    send(out, out.buffer, out.used);
    out.used = 0;
}
