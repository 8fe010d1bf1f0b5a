#include "tables.h"

#include <gtest/gtest.h>

#include <climits>

#include "streams.h"

namespace {

std::string tables(std::int32_t count) {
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
    EXPECT_EQ(tables(-1), "\n\n");
    EXPECT_EQ(tables(INT_MIN), "\n\n");
    EXPECT_EQ(tables(0), "\n\tZahl n = 0 : 1\n\n\tZahl n = 0 : 1\n");
    EXPECT_EQ(tables(2),
              "\n\tZahl n = 0 : 1\n\tZahl n = 1 : 2\n\tZahl n = 2 : 4\n"
              "\n\tZahl n = 0 : 1\n\tZahl n = 1 : 1\n\tZahl n = 2 : 2\n");
}

TEST(Tables, WrapInThirtyTwoBits) {
    const std::string all = tables(40);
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

TEST(Tables, MatchTheObviousComputationRowForRow) {
    const auto power = [](long long i) -> long long {
        return static_cast<std::int32_t>(i < 32 ? 1U << i : 0U);
    };
    const auto factorial = [](long long i) -> long long {
        std::uint32_t f = 1;
        for (long long k = 2; k <= i; ++k) {
            f *= static_cast<std::uint32_t>(k);
        }
        return static_cast<std::int32_t>(f);
    };
    for (std::int32_t count : {1, 5, 31, 32, 33, 34, 35, 9999, 10000, 10033, 10034, 25000}) {
        std::string plain = "\n";
        plain += plain_rows(0, count, power);
        plain += '\n';
        plain += plain_rows(0, count, factorial);
        EXPECT_EQ(tables(count), plain) << "count " << count;
    }
}

TEST(Tables, OnAFullDiskMarkTheOutputFailed) {
    FullDisk full;
    write_tables(*full.out, INT_MAX);
    EXPECT_TRUE(full.out->failed);
}

}  // namespace
