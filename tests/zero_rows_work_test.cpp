// How much work the zero rows take: a block of rows is formatted once and
// then moved on by rewriting the index digits that change, so the rows
// formatted one by one are a few thousand however many go out. The program's
// row formatter is replaced here by one that counts its rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "output.h"
#include "rows.h"
#include "zero_rows.h"

namespace {

long long formatted_rows = 0;

}  // namespace

char* format_zero_row(char* at, std::int32_t index) {
    ++formatted_rows;
    return at + std::snprintf(at, max_row_size + 1, "\tZahl n = %d : 0\n", index);
}

namespace {

TEST(ZeroRows, AreFormattedOnceABlockAndThenOnlyMovedOn) {
    auto out = std::make_unique<Output>();
    out->fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Ten million rows: those before the first block (34 to 999) one by one,
    // then a block of 1,000 built at 1,000 and anew only where the index gains
    // a digit (at 10,000, 100,000 and 1,000,000); the last, at 10,000,000,
    // holds the one row that is left.
    write_zero_rows(*out, 34, 10000000);
    flush(*out);
    close(out->fd);
    EXPECT_FALSE(out->failed);
    EXPECT_EQ(formatted_rows, 966 + 4 * 1000 + 1);
}

}  // namespace
