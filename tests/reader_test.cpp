#include "reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "stand_in_streams.h"

namespace {

struct CountCase {
    std::string_view input;
    std::int32_t count;
    std::string_view rest;  // what the next read meets
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class ReadCount : public testing::TestWithParam<CountCase> {};

TEST_P(ReadCount, TakesTheNumberAndLeavesTheByteAfterIt) {
    const CountCase& c = GetParam();
    InputOf input(c.input);
    std::int32_t count = 12345;
    ASSERT_TRUE(read_count(input.in, count));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(input.rest(), c.rest);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Counts, ReadCount,
    testing::Values(
        CountCase{"7\n", 7, "\n"}, CountCase{"7", 7, ""}, CountCase{" \t\n\v\f\r \n42 j", 42, " j"},
        CountCase{"+7\n", 7, "\n"}, CountCase{"- 5\n", -5, "\n"}, CountCase{"-\n\n5\n", -5, "\n"},
        CountCase{"010\n", 10, "\n"}, CountCase{"0x1A\n", 0, "x1A\n"}, CountCase{"12abc", 12, "abc"},
        CountCase{"5 j\n", 5, " j\n"}, CountCase{"2147483647\n", INT_MAX, "\n"},
        CountCase{"2147483648\n", INT_MIN, "\n"}, CountCase{"-2147483648\n", INT_MIN, "\n"},
        CountCase{"4294967295\n", -1, "\n"}, CountCase{"4294967296\n", 0, "\n"},
        CountCase{"-4294967297\n", -1, "\n"}, CountCase{"99999999999999999999\n", 1661992959, "\n"},
        CountCase{"0000000000000000000000000003\n", 3, "\n"},
        // A line that is no number is dropped through its line feed.
        CountCase{"a\n7\n", 7, "\n"}, CountCase{"ja bitte 3\n8 x", 8, " x"},
        CountCase{"++5\n-+5\n6\n", 6, "\n"}, CountCase{"- x\n 9", 9, ""}, CountCase{"x\n\n \n2", 2, ""},
        // Bytes from 128 on and NUL are not white space.
        CountCase{"\xa0"
                  "5\n4\n",
                  4, "\n"},
        CountCase{"\x85\n3", 3, ""}, CountCase{"\0 1\n2\n"sv, 2, "\n"},
        // The edges of each class of bytes: white space is 9 to 13 and 32,
        // digits 0 to 9, a sign + or -; the bytes next to them are none of these.
        CountCase{"\b5\n4\n", 4, "\n"},
        CountCase{"\x0e"
                  "5\n4\n",
                  4, "\n"},
        CountCase{"\x1f"
                  "5\n4\n",
                  4, "\n"},
        CountCase{"!5\n4\n", 4, "\n"}, CountCase{"\t5", 5, ""}, CountCase{"\r5", 5, ""},
        CountCase{"\v\f5", 5, ""}, CountCase{"/\n3", 3, ""}, CountCase{":\n3", 3, ""},
        CountCase{"1/", 1, "/"}, CountCase{"1:", 1, ":"}, CountCase{"09", 9, ""}, CountCase{"90", 90, ""},
        CountCase{",5\n3", 3, ""}, CountCase{"*5\n3", 3, ""}, CountCase{".5\n3", 3, ""},
        CountCase{"-\t\r\v\f 8", -8, ""}, CountCase{"-\b8\n3", 3, ""},
        // A dropped line ends at its line feed only, not at other white space.
        CountCase{"abc\r5\n3\n", 3, "\n"}, CountCase{"a 5\n3", 3, ""}, CountCase{"a\t5\v6\n3", 3, ""}));

TEST(ReadCountFails, WhenInputEndsBeforeADigit) {
    for (std::string_view input :
         {""sv, " \n\t\n"sv, "-"sv, "+ \n "sv, "abc"sv, "abc\n"sv, "x\n-"sv, "--\n"sv}) {
        InputOf source(input);
        std::int32_t count = 77;
        EXPECT_FALSE(read_count(source.in, count)) << testing::PrintToString(input);
        EXPECT_EQ(count, 77) << testing::PrintToString(input);
        EXPECT_TRUE(source.in.ended);
    }
}

TEST(ReadAnswer, TakesOneByteAfterWhiteSpace) {
    struct {
        std::string_view input;
        unsigned char answer;
        std::string_view rest;
    } const cases[] = {
        {"j\n", 'j', "\n"},   {" \n\n\t J", 'J', ""}, {"nein\n", 'n', "ein\n"}, {"\xe4\n", 0xe4, "\n"},
        {"?", '?', ""},       {"5 j", '5', " j"},     {"\0\n"sv, '\0', "\n"},   {"\b\n", '\b', "\n"},
        {"\x0e", '\x0e', ""}, {"\x1f", '\x1f', ""},   {"!", '!', ""},           {"\t\v\f\r\n x", 'x', ""},
    };
    for (const auto& c : cases) {
        InputOf input(c.input);
        unsigned char answer = 'x';
        ASSERT_TRUE(read_answer(input.in, answer)) << testing::PrintToString(c.input);
        EXPECT_EQ(answer, c.answer) << testing::PrintToString(c.input);
        EXPECT_EQ(input.rest(), c.rest) << testing::PrintToString(c.input);
    }
}

TEST(ReadAnswer, FailsAtTheEndOfInputAndLeavesTheAnswer) {
    for (std::string_view input : {""sv, "\n\n \r\n"sv}) {
        InputOf source(input);
        unsigned char answer = 'J';
        EXPECT_FALSE(read_answer(source.in, answer));
        EXPECT_EQ(answer, 'J');
    }
}

TEST(TakeByte, ConsumesExactlyOneByteWhateverItIs) {
    InputOf input("\n x");
    consume_one_byte(input.in);
    EXPECT_EQ(input.rest(), " x");

    InputOf empty("");
    consume_one_byte(empty.in);
    consume_one_byte(empty.in);
    EXPECT_TRUE(empty.in.ended);
}

// A console hands out bytes again after the user has typed Ctrl-D, as a file
// does that grows after its end has been read. Here the file holds "5", and
// "j\n7\n" comes after the end: the reads must not take it.
TEST(Input, StaysEndedOnceItHasEnded) {
    InputOf input("5");
    std::int32_t count = 0;
    ASSERT_TRUE(read_count(input.in, count));
    EXPECT_EQ(count, 5);
    unsigned char answer = 'n';
    EXPECT_FALSE(read_answer(input.in, answer));
    const std::string_view more = "j\n7\n";
    ASSERT_EQ(pwrite(input.in.stream.fd, more.data(), more.size(), 1), static_cast<ssize_t>(more.size()));
    EXPECT_FALSE(read_answer(input.in, answer));
    EXPECT_FALSE(read_count(input.in, count));
    consume_one_byte(input.in);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(input.rest(), more) << "read again after the end of input";
}

// What the give-back looks at once the dialogue is done: the last bytes that
// a read brought, and how many of them were used. The read that meets the
// end of input brings nothing and leaves them as they were, all used (on
// Windows they tell where the Ctrl+Z that ended the input stands).
TEST(Input, KeepsTheLastBytesReadOnceInputEnds) {
    InputOf input("1\nn\n");
    std::int32_t count = 0;
    unsigned char answer = 0;
    ASSERT_TRUE(read_count(input.in, count));
    ASSERT_TRUE(read_answer(input.in, answer));
    consume_one_byte(input.in);
    consume_one_byte(input.in);
    EXPECT_TRUE(input.in.ended);
    EXPECT_EQ(std::string(input.in.buffer, input.in.filled), "1\nn\n");
    EXPECT_EQ(input.in.next, input.in.filled);
}

}  // namespace
