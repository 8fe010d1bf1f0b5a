#include "rows.h"

#include <cstring>

namespace {

char* copy_text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// "00" to "99" in a row, so that numbers are written two digits at a time.
struct DigitPairs {
    char text[200];
};
constexpr DigitPairs digit_pairs = [] {
    DigitPairs pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs.text[2 * i] = static_cast<char>('0' + i / 10);
        pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

int decimal_digits(std::uint32_t magnitude) {
    int digits = 1;
    for (;; magnitude /= 10000U, digits += 4) {
        if (magnitude < 10U) {
            return digits;
        }
        if (magnitude < 100U) {
            return digits + 1;
        }
        if (magnitude < 1000U) {
            return digits + 2;
        }
        if (magnitude < 10000U) {
            return digits + 3;
        }
    }
}

// Plain signed decimal, by hand: faster than std::to_chars on the small
// tables, which bench/tables_bench.cpp and bench/run.py time against it. The
// digits are counted four at a time and written from the last, two at a
// time from a table of pairs: {fmt}'s integer formatting, after Andrei
// Alexandrescu's talk "Three Optimization Tips for C++" (2012). Always
// inlined: format_row calls it twice, and a call for each number cost small
// tables a fifth of their speed.
[[gnu::always_inline]] inline char* format_number(char* at, std::int32_t number) {
    std::uint32_t magnitude = static_cast<std::uint32_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0U - magnitude;
    }
    char* const end = at + decimal_digits(magnitude);
    char* digits = end;
    for (; magnitude >= 100U; magnitude /= 100U) {
        digits -= 2;
        std::memcpy(digits, digit_pairs.text + std::size_t{2} * (magnitude % 100U), 2);
    }
    if (magnitude >= 10U) {
        std::memcpy(digits - 2, digit_pairs.text + std::size_t{2} * magnitude, 2);
    } else {
        digits[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

}  // namespace

char* format_row(char* at, std::int32_t index, std::int32_t value) {
    at = copy_text(at, row_start);
    at = format_number(at, index);
    at = copy_text(at, row_separator);
    at = format_number(at, value);
    return copy_text(at, row_end);
}

char* format_zero_row(char* at, std::int32_t index) {
    at = copy_text(at, row_start);
    at = format_number(at, index);
    at = copy_text(at, row_separator);
    *at++ = '0';
    return copy_text(at, row_end);
}
