// The largest count, 2147483647, run whole through a pipe: about 105 GB,
// checked by its length and its last rows without being stored; about two
// minutes on the CI machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "expected.h"
#include "program_runner.h"

namespace {

std::uint64_t digits(std::int64_t number) { return std::to_string(number).size(); }

// The length of one table for the row indices 0 to `last`, whose value is 0
// from row `first_zero` on.
std::uint64_t table_size(std::int64_t last, std::int64_t first_zero, std::int32_t (*value)(std::int64_t)) {
    std::uint64_t size = 0;
    for (std::int64_t width = 1, from = 0; from <= last; ++width, from = from == 0 ? 10 : from * 10) {
        const std::int64_t to = std::min(last, from == 0 ? 9 : from * 10 - 1);
        size +=
            static_cast<std::uint64_t>(to - from + 1) * (std::string("\tZahl n = ").size() + width + 3 + 1);
    }
    for (std::int64_t i = 0; i < first_zero && i <= last; ++i) {
        size += digits(value(i));
    }
    if (last >= first_zero) {
        size += static_cast<std::uint64_t>(last - first_zero + 1);  // each value is "0"
    }
    return size;
}

TEST(LargestCount, RunsWholeThroughAPipeAndEndsAfterRow2147483647) {
    const std::int64_t last = 2147483647;
    const std::uint64_t expected_size = prompt.size() + 1 + table_size(last, 32, power) + 1 +
                                        table_size(last, 34, factorial) + question.size() + goodbye.size();
    ASSERT_EQ(expected_size, 105151960691U);

    TempFile input("2147483647\nn\n");
    TempFile errors;
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = start_into_pipe(input, out[1], errors);

    static char buffer[1 << 20];
    std::string head;
    std::string tail;
    std::uint64_t size = 0;
    // Each read bounded: a program that stops writing without ending fails
    // here instead of holding the test until its time-out.
    pollfd ready{out[0], POLLIN, 0};
    for (ssize_t got; poll(&ready, 1, 60000) == 1 && (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        size += static_cast<std::uint64_t>(got);
        if (head.size() < 4096) {
            head.append(buffer, static_cast<std::size_t>(got));
        }
        tail.append(buffer, static_cast<std::size_t>(got));
        if (tail.size() > 4096) {
            tail.erase(0, tail.size() - 4096);
        }
    }
    close(out[0]);
    const int status = wait_for_exit(pid);
    EXPECT_TRUE(exited_cleanly(status));
    EXPECT_EQ(read_file(errors.path), "");

    EXPECT_EQ(size, expected_size);
    const std::string start = prompt + "\n\tZahl n = 0 : 1\n\tZahl n = 1 : 2\n\tZahl n = 2 : 4\n";
    EXPECT_EQ(head.substr(0, start.size()), start);
    const std::string end =
        "\tZahl n = 2147483645 : 0\n\tZahl n = 2147483646 : 0\n\tZahl n = 2147483647 : 0\n" + question +
        goodbye;
    ASSERT_GE(tail.size(), end.size());
    EXPECT_EQ(tail.substr(tail.size() - end.size()), end);
}

}  // namespace
