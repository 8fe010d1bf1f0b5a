/*
 * Checks the bytes and length that format_row produces against fixed strings, snprintf and
 * max_row_size, with each row formatted by one helper into a buffer of exactly that size.
 */
#include "rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string row(std::int32_t index, std::int32_t value) {
    char buffer[max_row_size];
    // The returned length bounds the copy, so the row needs no terminating NUL.
    return {buffer, format_row(buffer, index, value)};
}

TEST(FormatRow, WritesIndexAndValueInPlainSignedDecimal) {
    EXPECT_EQ(row(0, 1), "\tZahl n = 0 : 1\n");
    EXPECT_EQ(row(13, 1932053504), "\tZahl n = 13 : 1932053504\n");
    EXPECT_EQ(row(17, -288522240), "\tZahl n = 17 : -288522240\n");
    EXPECT_EQ(row(1000000000, 0), "\tZahl n = 1000000000 : 0\n");
    EXPECT_EQ(row(INT_MAX, INT_MIN), "\tZahl n = 2147483647 : -2147483648\n");
}

// Against printf: every number up to 100,000 and on either side of every
// power of ten, each sign, as index and as value.
TEST(FormatRow, WritesNumbersUpTo100000AndAroundEachPowerOfTenAsPrintfDoes) {
    std::vector<std::int64_t> numbers;
    for (std::int64_t n = 0; n <= 100000; ++n) {
        numbers.push_back(n);
    }
    // 64 bits let the last step reach 10000000000, which ends the loop without overflow.
    for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
        for (std::int64_t n : {power - 1, power, power + 1}) {
            numbers.push_back(n);
        }
    }
    numbers.push_back(INT_MAX);
    for (const std::int64_t number : numbers) {
        // -number - 1 turns 99 into -100, so negatives cross each change of length too.
        for (const std::int64_t signed_number : {number, -number - 1}) {
            const auto n = static_cast<std::int32_t>(signed_number);
            char expected[64];
            std::snprintf(expected, sizeof expected, "\tZahl n = %d : %d\n", n, -n / 2);
            ASSERT_EQ(row(n, -n / 2), expected);
        }
    }
}

TEST(FormatRow, TheLongestRowFitsItsRoomExactly) {
    EXPECT_EQ(row(INT_MIN, INT_MIN), "\tZahl n = -2147483648 : -2147483648\n");
    // 14 fixed bytes and two numbers of 11 make 36.
    EXPECT_EQ(row(INT_MIN, INT_MIN).size(), max_row_size);
}

}  // namespace
