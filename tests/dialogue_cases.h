// The dialogue cases of tests/dialogue_cases.txt, with the output each must
// give worked out by expected.h: the table that the in-process, end-to-end
// and cross tests share; and the cases of tests/rest_cases.txt, what the
// next reader of a file gets, which the end-to-end and cross tests share.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct DialogueCase {
    std::string name;  // as a test name: letters, digits and _
    std::string input;
    std::string output;
    std::string rest;  // the input the dialogue leaves unread
};

std::vector<DialogueCase> dialogue_cases();

struct RestCase {
    std::string name;   // as a test name
    std::string input;  // the file: the dialogue and the rest
    std::string rest;   // what the next reader gets
};

std::vector<RestCase> rest_cases();

// GoogleTest shows a case by its name, not its bytes.
void PrintTo(const RestCase& c, std::ostream* os);
