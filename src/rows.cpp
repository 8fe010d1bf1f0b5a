#include "rows.h"

#include <charconv>
#include <cstring>

namespace {

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* put_number(char* at, std::int32_t number) { return std::to_chars(at, at + 11, number).ptr; }

}  // namespace

char* format_row(char* at, std::int32_t index, std::int32_t value) {
    at = put(at, row_start);
    at = put_number(at, index);
    at = put(at, row_separator);
    at = put_number(at, value);
    return put(at, row_end);
}
