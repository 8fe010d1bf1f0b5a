#include "dialogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "expected.h"
#include "stand_in_streams.h"

namespace {

struct Case {
    const char* name;
    std::string_view input;
    std::string output;
    std::string_view rest;  // input that the program leaves unread
};

using namespace std::string_view_literals;

const Case cases[] = {
    {"one pass", "1\nn\n\n", prompt + tables(1) + question + goodbye, ""},
    {"final wait leaves the rest", "1\nn\n\nmore", prompt + tables(1) + question + goodbye, "more"},
    {"file that ends after the reply", "3\nn\n", prompt + tables(3) + question + goodbye, ""},
    {"j and J go on", "1\nj\n2\nJ\n3\nN\n\n",
     prompt + tables(1) + question + prompt + tables(2) + question + prompt + tables(3) + question + goodbye,
     ""},
    {"blanks and empty lines", " \n\n\t 1 \n\n \n n\n\n", prompt + tables(1) + question + goodbye, ""},
    {"count and reply on one line", "5 j\n7\nn\n\n",
     prompt + tables(5) + question + prompt + tables(7) + question + goodbye, ""},
    {"reply line carries the next count", "2\nj 7\nn\n\n",
     prompt + tables(2) + question + prompt + tables(7) + question + goodbye, ""},
    {"nein", "1\nnein\nX", prompt + tables(1) + question + goodbye, "n\nX"},
    {"0x1A", "0x1A", prompt + tables(0) + question + goodbye, ""},
    {"12abc", "12abc", prompt + tables(12) + question + goodbye, ""},
    {"2^31 wraps to the smallest count", "2147483648\nn\n\n", prompt + tables(INT_MIN) + question + goodbye,
     ""},
    {"negative count", "-3\nn\n\n", prompt + tables(-3) + question + goodbye, ""},
    {"digit ends", "1\n5\n\n\n", prompt + tables(1) + question + goodbye, "\n"},
    {"byte from 128 on ends", "1\n\xe4\n\n", prompt + tables(1) + question + goodbye, ""},
    {"NUL ends", "1\n\0\n\n"sv, prompt + tables(1) + question + goodbye, ""},
    // The end of input ends the dialogue wherever it comes.
    {"no input", "", prompt + goodbye, ""},
    {"only white space", " \n\n", prompt + goodbye, ""},
    {"no reply", "1\n", prompt + tables(1) + question + goodbye, ""},
    {"end after j", "1\nj", prompt + tables(1) + question + prompt + goodbye, ""},
    {"end after j and a line", "1\nj\n", prompt + tables(1) + question + prompt + goodbye, ""},
    {"end at the second question", "1\nj\n2\n",
     prompt + tables(1) + question + prompt + tables(2) + question + goodbye, ""},
    {"not a number up to the end", "abc", prompt + goodbye, ""},
    // A line that is no number is dropped; the prompt stays as it is.
    {"ja", "1\nja\n2\nn\n\n", prompt + tables(1) + question + prompt + tables(2) + question + goodbye, ""},
    {"ja at the end", "1\nja\n", prompt + tables(1) + question + prompt + goodbye, ""},
    {"lines of junk before the count", "x\n--3\n\n4\nn\n\n", prompt + tables(4) + question + goodbye, ""},
};

void PrintTo(const Case& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Dialogue : public testing::TestWithParam<Case> {};

TEST_P(Dialogue, WritesTheTextsAndConsumesTheInputItShould) {
    const Case& c = GetParam();
    InputOf input(c.input);
    Capture capture;
    run_dialogue(input.in, *capture.out);
    EXPECT_EQ(capture.text(), c.output);
    EXPECT_EQ(input.rest(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Dialogue, testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
});

TEST(DialogueOnAFailedOutput, StillReadsItsWayToTheEnd) {
    InputOf input("2147483647\nj\n2147483647\nn\n\nrest");
    FullDisk full;
    run_dialogue(input.in, *full.out);
    EXPECT_TRUE(full.out->failed);
    EXPECT_EQ(input.rest(), "rest");
}

}  // namespace
