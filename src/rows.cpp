#include "rows.h"

#include <algorithm>
#include <cstring>

namespace {

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Plain signed decimal, by hand rather than with std::to_chars, whose checks
// in a build with the library's assertions on would call into the C++
// runtime, which the program otherwise does without. The digits come lowest
// first and are turned round.
char* put_number(char* at, std::int32_t number) {
    std::uint32_t magnitude = static_cast<std::uint32_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0U - magnitude;
    }
    char* const first = at;
    do {
        *at++ = static_cast<char>('0' + magnitude % 10U);
        magnitude /= 10U;
    } while (magnitude != 0);
    std::reverse(first, at);
    return at;
}

}  // namespace

char* format_row(char* at, std::int32_t index, std::int32_t value) {
    at = put(at, row_start);
    at = put_number(at, index);
    at = put(at, row_separator);
    at = put_number(at, value);
    return put(at, row_end);
}
