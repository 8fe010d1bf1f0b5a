#include "reader.h"

#include "stream.h"

namespace {

constexpr int end_of_input = -1;

// A read waits for input, so the stream is read only once every byte read
// before is consumed: the dialogue never waits while it has bytes to go on
// with.
int peek_byte(Input& in) {
    if (in.next == in.filled) {
        if (in.ended) {
            return end_of_input;
        }
        // A read that brings nothing leaves the bytes of the one before as
        // they were, all consumed: they are what the give-back looks at.
        const std::size_t got = read_input(in.stream, in.buffer, sizeof in.buffer);
        if (got == 0) {
            in.ended = true;
            return end_of_input;
        }
        in.next = 0;
        in.filled = got;
    }
    return static_cast<unsigned char>(in.buffer[in.next]);
}

int next_byte(Input& in) {
    const int byte = peek_byte(in);
    if (byte != end_of_input) {
        ++in.next;
    }
    return byte;
}

bool is_space(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

int next_nonspace(Input& in) {
    int byte = next_byte(in);
    while (is_space(byte)) {
        byte = next_byte(in);
    }
    return byte;
}

void drop_line(Input& in) {
    int byte = next_byte(in);
    while (byte != '\n' && byte != end_of_input) {
        byte = next_byte(in);
    }
}

}  // namespace

bool read_count(Input& in, std::int32_t& count) {
    for (;;) {
        int byte = next_nonspace(in);
        const bool negative = byte == '-';
        if (byte == '+' || byte == '-') {
            byte = next_nonspace(in);
        }
        if (is_digit(byte)) {
            // Unsigned arithmetic wraps modulo 2^32, however many digits come.
            std::uint32_t value = static_cast<std::uint32_t>(byte - '0');
            while (is_digit(peek_byte(in))) {
                value = value * 10U + static_cast<std::uint32_t>(next_byte(in) - '0');
            }
            count = static_cast<std::int32_t>(negative ? 0U - value : value);
            return true;
        }
        if (byte == end_of_input) {
            return false;
        }
        // Not a number (a stray letter, a second sign): the prompt is already
        // on screen, so the line is dropped silently and the next one read.
        drop_line(in);
    }
}

bool read_answer(Input& in, unsigned char& answer) {
    const int byte = next_nonspace(in);
    if (byte == end_of_input) {
        return false;
    }
    answer = static_cast<unsigned char>(byte);
    return true;
}

void consume_one_byte(Input& in) { next_byte(in); }

void give_back_unread(Input& in) { give_back_input(in.stream, in.buffer, in.filled, in.next); }
