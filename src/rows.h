// The one place that knows what a table row looks like:
//   "\tZahl n = " index " : " value line_end
// with both numbers in plain signed decimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "stream.h"

inline constexpr std::string_view row_start = "\tZahl n = ";
inline constexpr std::string_view row_separator = " : ";
inline constexpr std::string_view row_end = line_end;

// The longest number: a sign and all the digits of a 32-bit one ("-2147483648").
inline constexpr std::size_t max_number_size = 1 + std::numeric_limits<std::int32_t>::digits10 + 1;
static_assert(max_number_size == std::string_view("-2147483648").size());
// The longest row: two such numbers.
inline constexpr std::size_t max_row_size =
    row_start.size() + max_number_size + row_separator.size() + max_number_size + row_end.size();

// Writes the row at `at`, which needs room for max_row_size bytes, and
// returns the end of what it wrote.
char* format_row(char* at, std::int32_t index, std::int32_t value);

// The same for a row whose value is 0, as every row is once a table's
// running value has wrapped to 0; shorter work than format_row(at, index, 0).
char* format_zero_row(char* at, std::int32_t index);

// In a row whose value is 0: where the index starts, and how many bytes are
// not the index, for code that rewrites the index digits of rows in place.
inline constexpr std::size_t zero_row_index_at = row_start.size();
inline constexpr std::size_t zero_row_size_besides_index =
    row_start.size() + row_separator.size() + 1 + row_end.size();
