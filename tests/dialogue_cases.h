// The dialogue cases of tests/dialogue_cases.txt, with the output each must
// give worked out by expected.h: the table that the in-process, end-to-end
// and cross tests share.
#pragma once

#include <string>
#include <vector>

struct DialogueCase {
    std::string name;  // as a test name: letters, digits and _
    std::string input;
    std::string output;
    std::string rest;  // the input the dialogue leaves unread
};

std::vector<DialogueCase> dialogue_cases();
