#include "zero_rows.h"

#include <gtest/gtest.h>

#include <climits>

#include "expected.h"
#include "stand_in_streams.h"

namespace {

std::int32_t zero(std::int64_t /*index*/) { return 0; }

std::string zero_rows(std::int32_t first, std::int32_t last) {
    Capture capture;
    write_zero_rows(*capture.out, first, last);
    return capture.text();
}

struct Range {
    std::int32_t first;
    std::int32_t last;
};

void PrintTo(const Range& r, std::ostream* os) { *os << r.first << " to " << r.last; }

class ZeroRows : public testing::TestWithParam<Range> {};

TEST_P(ZeroRows, AreTheRowsFormattedOneByOne) {
    const Range r = GetParam();
    // Compared by size first, so that a mismatch does not print megabytes.
    const std::string fast = zero_rows(r.first, r.last);
    const std::string plain = rows(r.first, r.last, zero);
    ASSERT_EQ(fast.size(), plain.size());
    EXPECT_TRUE(fast == plain) << "first difference at byte "
                               << std::mismatch(fast.begin(), fast.end(), plain.begin()).first - fast.begin();
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ZeroRows,
    testing::Values(
        // Empty, tiny, negative.
        Range{5, 4}, Range{32, 32}, Range{34, 40}, Range{-3, 2},
        // Around the first block and its edges.
        Range{32, 999}, Range{32, 1000}, Range{32, 1001}, Range{34, 1999}, Range{999, 3001},
        Range{1000, 1000}, Range{32, 9999}, Range{32, 10000}, Range{32, 10001}, Range{34, 19999},
        Range{34, 20000}, Range{9999, 30001}, Range{10000, 10000}, Range{12345, 67890},
        // Where the index gains a digit.
        Range{99990, 100009}, Range{80000, 120000}, Range{999990, 1020000}, Range{9980000, 10020000},
        Range{99990000, 100010000}, Range{999990000, 1000010000},
        // Carries through several upper digits.
        Range{1099990000, 1100010000}, Range{1999980000, 2000020000},
        // The end of the index range.
        Range{2147470001, INT_MAX}, Range{2147480000, INT_MAX}, Range{2147483000, INT_MAX},
        Range{INT_MAX, INT_MAX}, Range{2147460000, 2147479999}));

TEST(ZeroRowsOnAFailedOutput, StopAtTheFirstFailedWrite) {
    FullDisk full;
    write_zero_rows(*full.out, 34, INT_MAX);
    EXPECT_TRUE(full.out->failed);
}

// A disk that fills up while the rows go out: the bytes before are the
// right ones, and the rest is dropped, not buffered. Rooms within the rows
// formatted one by one (up to row 999, about 17 KB), inside the first blocks
// of 1,000 rows (about 20 KB each), at the edges of the 64 KiB buffer and
// further on.
TEST(ZeroRowsOnAFailedOutput, KeepWhatTheDiskTookWhenItFillsUp) {
    const std::string plain = rows(34, 100000, zero);
    for (const std::size_t room : {10000, 30000, 65535, 65536, 65537, 131073, 1000000}) {
        FillingDisk disk(room);
        write_zero_rows(*disk.capture.out, 34, 100000);
        EXPECT_TRUE(disk.capture.out->failed) << room;
        EXPECT_TRUE(disk.capture.text() == plain.substr(0, room)) << room;
    }
}

}  // namespace
