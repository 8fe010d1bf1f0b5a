#include "dialogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "dialogue_cases.h"
#include "expected.h"
#include "stand_in_streams.h"

namespace {

using namespace std::string_view_literals;

class Dialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, WritesTheTextsAndConsumesTheInputItShould) {
    const DialogueCase& c = GetParam();
    InputOf input(c.input);
    Capture capture;
    run_dialogue(input.in, *capture.out);
    EXPECT_EQ(capture.text(), c.output);
    EXPECT_EQ(input.rest(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Dialogue, testing::ValuesIn(dialogue_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(DialogueOnAFailedOutput, StillReadsItsWayToTheEnd) {
    // The largest count, twice: write_zero_rows stops once the output has failed, so the test does
    // not format thousands of millions of rows.
    InputOf input("2147483647\nj\n2147483647\nn\n\nrest");
    FullDisk full;
    run_dialogue(input.in, *full.out);
    EXPECT_TRUE(full.out->failed);
    EXPECT_EQ(input.rest(), "rest");
}

}  // namespace
