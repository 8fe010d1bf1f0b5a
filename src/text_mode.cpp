/*
 * Walks the raw and the handed-out bytes side by side, a CR LF counting as one step, and notes the
 * raw position where `used` is reached.
 */
#include "text_mode.h"

int raw_bytes_used(const char* raw, int raw_size, const char* buffer, std::size_t size, std::size_t used) {
    int at = 0;
    int at_used = 0;
    for (std::size_t handed = 0; handed < size; ++handed) {
        if (handed == used) {
            at_used = at;
        }
        if (at == raw_size || raw[at] == '\x1a') {
            return -1;
        }
        const bool pair = raw[at] == '\r' && at + 1 < raw_size && raw[at + 1] == '\n';
        if (buffer[handed] != (pair ? '\n' : raw[at])) {
            return -1;
        }
        at += pair ? 2 : 1;
    }
    // The loop ends before `handed` equals `size`, so full use, also of an empty buffer, is
    // settled here.
    if (used == size) {
        at_used = at;
    }
    const bool nothing_else = at == raw_size || raw[at] == '\x1a' || (at + 1 == raw_size && raw[at] == '\r');
    return nothing_else ? at_used : -1;
}
