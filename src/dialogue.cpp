#include "dialogue.h"

#include <cstdint>

#include "tables.h"

namespace {

// Only a to z: bytes from 128 on stay as they are, whatever the locale.
unsigned char to_upper(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

}  // namespace

void run_dialogue(Input& in, Output& out) {
    std::int32_t count = 0;
    unsigned char answer = 0;
    do {
        write_text(out, count_prompt);
        flush(out);
        if (!read_count(in, count)) {
            break;
        }
        write_tables(out, count);
        write_text(out, repeat_question);
        flush(out);
        if (!read_answer(in, answer)) {
            break;
        }
        answer = to_upper(answer);
    } while (answer == 'J');

    write_text(out, farewell);
    flush(out);
    // One byte skipped (after a one-letter answer, its line end), and the
    // final wait for the one after it.
    consume_one_byte(in);
    consume_one_byte(in);
}
