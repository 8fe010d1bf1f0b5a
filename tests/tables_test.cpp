#include "tables.h"

#include <gtest/gtest.h>

#include <climits>

#include "expected.h"
#include "stand_in_streams.h"

namespace {

// What the table block writes for `count`.
std::string written_tables(std::int32_t count) {
    Capture capture;
    write_tables(*capture.out, count);
    return capture.text();
}

// The line of row `index` in a table written for `count`, or "" if missing.
std::string row_of(const std::string& table, std::int32_t index) {
    const std::string start = "\tZahl n = " + std::to_string(index) + " : ";
    const std::size_t at = table.find(start);
    return at == std::string::npos ? "" : table.substr(at, table.find('\n', at) + 1 - at);
}

TEST(Tables, SmallCounts) {
    EXPECT_EQ(written_tables(-1), "\n\n");
    EXPECT_EQ(written_tables(INT_MIN), "\n\n");
    EXPECT_EQ(written_tables(0), tables(0));
    EXPECT_EQ(written_tables(2), tables(2));
}

TEST(Tables, WrapInThirtyTwoBits) {
    const std::string all = written_tables(40);
    const std::size_t split = all.find("\n\n");
    ASSERT_NE(split, std::string::npos);
    const std::string powers = all.substr(0, split + 1);
    const std::string factorials = all.substr(split + 1);

    struct {
        std::int32_t index;
        const char* power;
        const char* factorial;
    } const rows[] = {
        {12, "4096", "479001600"},
        {13, "8192", "1932053504"},
        {16, "65536", "2004189184"},
        {17, "131072", "-288522240"},
        {30, "1073741824", "1409286144"},
        {31, "-2147483648", "738197504"},
        {32, "0", "-2147483648"},
        {33, "0", "-2147483648"},
        {34, "0", "0"},
        {40, "0", "0"},
    };
    for (const auto& r : rows) {
        const std::string start = "\tZahl n = " + std::to_string(r.index) + " : ";
        EXPECT_EQ(row_of(powers, r.index), start + r.power + "\n");
        EXPECT_EQ(row_of(factorials, r.index), start + r.factorial + "\n");
    }
    EXPECT_EQ(row_of(powers, 41), "");
}

TEST(Tables, EveryPassStartsAfresh) {
    Capture capture;
    write_tables(*capture.out, 35);
    const std::string first = capture.text();
    write_tables(*capture.out, 35);
    EXPECT_EQ(capture.text(), first + first);
}

// Around the first rows that wrap to 0 and the edges of the zero-row blocks:
// rows up to 999 are formatted one by one, blocks of 1,000 start at 1000, and
// the index gains a digit at 10000.
TEST(Tables, MatchTheObviousComputationRowForRow) {
    for (std::int32_t count : {1, 5, 31, 32, 33, 34, 35, 999, 1000, 1001, 1999, 2000, 9999, 10000, 25000}) {
        EXPECT_EQ(written_tables(count), tables(count)) << "count " << count;
    }
}

TEST(Tables, OnAFullDiskMarkTheOutputFailed) {
    FullDisk full;
    write_tables(*full.out, INT_MAX);
    EXPECT_TRUE(full.out->failed);
}

}  // namespace
