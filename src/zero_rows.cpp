#include "zero_rows.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "rows.h"

// A block of 1,000 rows whose indices share all but their last three digits
// moves on to the next 1,000 by rewriting only the digits that the carry
// changed, and is built anew where the index gains a digit. Each block is
// copied into the output buffer, which goes out in whole writes.
namespace {

constexpr std::size_t low_digits = 3;
constexpr std::int64_t power_of_ten(std::size_t digits) {
    return digits == 0 ? 1 : 10 * power_of_ten(digits - 1);
}
// The rows of a block: all that the low digits count.
constexpr std::int64_t block_rows = power_of_ten(low_digits);
// The index is never negative: its digits without the sign.
constexpr std::size_t zero_row_size = zero_row_size_besides_index + max_number_size - 1;

struct Block {
    std::int64_t base;  // the index of the first row, a multiple of block_rows
    std::size_t row_size;
    std::int64_t rows;  // how many rows are formatted
    std::size_t shared_digit_count;
    // The index digits above the low ones, alike in every row.
    char shared_digits[max_number_size - 1 - low_digits];
    // The last row is formatted with the room that format_zero_row asks for.
    char text[(block_rows - 1) * zero_row_size + max_row_size];
};

// Formats the rows from `base` on, but none past `last`, so that no index
// beyond the largest count is ever computed.
void build(Block& block, std::int64_t base, std::int64_t last) {
    block.base = base;
    block.rows = std::min(block_rows, last - base + 1);
    char* at = block.text;
    for (std::int64_t r = 0; r < block.rows; ++r) {
        assert(block.text + sizeof block.text - at >= static_cast<std::ptrdiff_t>(max_row_size));
        at = format_zero_row(at, static_cast<std::int32_t>(base + r));
    }
    block.row_size = static_cast<std::size_t>(at - block.text) / static_cast<std::size_t>(block.rows);
    block.shared_digit_count = block.row_size - zero_row_size_besides_index - low_digits;
    std::memcpy(block.shared_digits, block.text + zero_row_index_at, block.shared_digit_count);
}

// Moves the block on by block_rows indices. Returns false where the index
// gains a digit, which needs a new build.
bool advance(Block& block) {
    std::size_t changed = block.shared_digit_count;
    do {
        if (changed == 0) {
            return false;
        }
        --changed;
        char& digit = block.shared_digits[changed];
        digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    } while (block.shared_digits[changed] == '0');

    block.base += block_rows;
    // Digit by digit across all rows: mostly a single byte a row, and no call
    // to memcpy for a copy of one or two bytes. Locals, since a store through
    // a char pointer could change any field of the block as far as the
    // compiler knows. Eight rows a turn: the stores set the pace, not the
    // loop's own steps, so that its speed does not hang on where the linker
    // puts it (a loop of one store a turn ran at 0.7 of its speed when it
    // crossed a 64-byte line). A block that moves on is always whole, so its
    // rows come in eights.
    static_assert(block_rows % 8 == 0);
    assert(block.rows == block_rows);
    char* const text = block.text;
    const std::size_t stride = block.row_size;
    const std::size_t limit = static_cast<std::size_t>(block.rows) * stride;
    for (std::size_t k = changed; k < block.shared_digit_count; ++k) {
        const char digit = block.shared_digits[k];
        std::size_t at = zero_row_index_at + k;
        for (; at < limit; at += 8 * stride) {
            text[at] = digit;
            text[at + stride] = digit;
            text[at + 2 * stride] = digit;
            text[at + 3 * stride] = digit;
            text[at + 4 * stride] = digit;
            text[at + 5 * stride] = digit;
            text[at + 6 * stride] = digit;
            text[at + 7 * stride] = digit;
        }
    }
    return true;
}

}  // namespace

void write_zero_rows(Output& out, std::int32_t first, std::int32_t last) {
    // Up to the first multiple of block_rows (and at least up to block_rows, so
    // that a block always has shared digits) the rows are formatted one by one.
    std::int64_t index = first;
    const std::int64_t first_block_base =
        std::max(block_rows, (index + block_rows - 1) / block_rows * block_rows);
    const std::int64_t single_rows_end = std::min(std::int64_t{last} + 1, first_block_base);
    for (; index < single_rows_end && !out.failed; ++index) {
        mark_written(out,
                     format_zero_row(reserve_space(out, max_row_size), static_cast<std::int32_t>(index)));
    }
    if (index > last || out.failed) {
        return;
    }

    // About 25 KB (26 on Windows, whose rows end in CR LF; the assertion
    // holds the figure to the code), in static storage as the program's
    // other buffers: on the stack it would take a small stack limit
    // (ulimit -s) past its end, and the stack-clash probes touch all of it
    // on entry. Written by build before any use.
    static_assert(sizeof(Block) > 24000 && sizeof(Block) < 27000);
    static Block block;
    build(block, index, last);
    for (;;) {
        const std::int64_t rows = std::min(block_rows, last - block.base + 1);
        write_bytes(out, {block.text, static_cast<std::size_t>(rows) * block.row_size});
        if (out.failed || block.base + block_rows > last) {
            return;
        }
        if (!advance(block)) {
            build(block, block.base + block_rows, last);
        }
    }
}
