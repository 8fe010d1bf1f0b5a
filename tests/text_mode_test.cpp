#include "text_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct RawCase {
    std::string_view raw;     // the file's bytes that the read took
    std::string_view beyond;  // what the re-read's buffer holds after them
    std::string_view handed;  // what text mode handed out
    std::size_t used;
    int raw_used;  // -1: nothing is given back
};

int raw_size_for(const RawCase& c) {
    const std::string memory = std::string(c.raw) + std::string(c.beyond);
    return raw_bytes_used(memory.data(), static_cast<int>(c.raw.size()), c.handed.data(), c.handed.size(),
                          c.used);
}

TEST(RawSizeOfUsed, CountsTheFileBytesBehindTheBytesUsed) {
    const RawCase cases[] = {
        {"1\nn\n", "", "1\nn\n", 4, 4},
        {"1\nn\nrest", "", "1\nn\nrest", 4, 4},
        {"1\nn\nrest", "", "1\nn\nrest", 0, 0},
        {"1\nn\nrest", "", "1\nn\nrest", 8, 8},
        // CR LF is one line feed handed out and two bytes of the file.
        {"1\r\nn\r\nrest\r\n", "", "1\nn\nrest\n", 4, 6},
        {"1\r\nn\r\nrest\r\n", "", "1\nn\nrest\n", 9, 12},
        {"1\r\nn\r\n\r\n", "", "1\nn\n\n", 3, 4},
        // A CR before anything but a line feed is handed out as it is.
        {"a\rb\r\r\n", "", "a\rb\r\n", 3, 3},
        {"a\rb\r\r\n", "", "a\rb\r\n", 5, 6},
        // A Ctrl+Z ends the file, whatever follows it.
        {"1\n\x1arest", "", "1\n", 2, 2},
        {"1\n\x1a", "", "1\n", 1, 1},
        // A CR at the end of the read is kept back for the next one.
        {"1\nab\r", "", "1\nab", 2, 2},
        {"1\nab\r", "\n", "1\nab", 4, 4},
        // A file that ends in a lone CR hands it out.
        {"1\nrest\r", "", "1\nrest\r", 2, 2},
    };
    for (const RawCase& c : cases) {
        EXPECT_EQ(raw_size_for(c), c.raw_used) << testing::PrintToString(c.raw) << " used " << c.used;
    }
}

TEST(RawSizeOfUsed, GivesNothingBackUnlessTheRawBytesAreExactlyWhatWasHandedOut) {
    const RawCase cases[] = {
        // The file changed since the read, to a byte above or below the one handed out.
        {"1\nn\nrest", "", "1\nn\nsest", 2, -1},
        {"1\nn\nrest", "", "1\nn\nqest", 2, -1},
        {"1\r\nn", "", "1\rn", 1, -1},
        // Fewer raw bytes than were handed out, whatever the buffer holds after
        // them: here the missing byte, and then what would end the file.
        {"1\nn", "\n\x1a", "1\nn\n", 2, -1},
        {"ab", "\0\x1a"sv, "ab\0"sv, 1, -1},
        {"", "x", "x", 0, -1},
        // A CR LF cut by the read's end is no line feed, whatever comes after.
        {"a\r", "\n\x1a", "a\n", 1, -1},
        // A CR before another control byte is no line end.
        {"a\r\tb", "", "a\nb", 1, -1},
        // Text mode never hands out a Ctrl+Z.
        {"a\x1a", "", "a\x1a", 1, -1},
        // Bytes after the ones handed out that text mode would have handed out too.
        {"ab\n", "", "ab", 1, -1},
        {"abc", "", "ab", 1, -1},
        {"ab\rc", "", "ab", 1, -1},
        {"ab\r\r", "", "ab", 1, -1},
        {"abx\r", "", "ab", 1, -1},
        {"ab\0"sv, "", "ab", 2, -1},
    };
    for (const RawCase& c : cases) {
        EXPECT_EQ(raw_size_for(c), c.raw_used)
            << testing::PrintToString(c.raw) << " handed " << testing::PrintToString(c.handed);
    }
}

}  // namespace
