#include "rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string row(std::int32_t index, std::int32_t value) {
    char buffer[max_row_size];
    return {buffer, format_row(buffer, index, value)};
}

TEST(FormatRow, WritesIndexAndValueInPlainSignedDecimal) {
    EXPECT_EQ(row(0, 1), "\tZahl n = 0 : 1\n");
    EXPECT_EQ(row(13, 1932053504), "\tZahl n = 13 : 1932053504\n");
    EXPECT_EQ(row(17, -288522240), "\tZahl n = 17 : -288522240\n");
    EXPECT_EQ(row(1000000000, 0), "\tZahl n = 1000000000 : 0\n");
    EXPECT_EQ(row(INT_MAX, INT_MIN), "\tZahl n = 2147483647 : -2147483648\n");
}

TEST(FormatRow, TheLongestRowFitsItsRoomExactly) {
    EXPECT_EQ(row(INT_MIN, INT_MIN), "\tZahl n = -2147483648 : -2147483648\n");
    EXPECT_EQ(row(INT_MIN, INT_MIN).size(), max_row_size);
}

}  // namespace
