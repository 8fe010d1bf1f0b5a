#include "dialogue_cases.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "expected.h"

namespace {

// The printf escapes the table uses: \n, \r, \t, \\ and octal \NNN.
std::string unescaped(const std::string& format) {
    std::string bytes;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '\\' || i + 1 == format.size()) {
            bytes += format[i];
            continue;
        }
        const char next = format[++i];
        if (next == 'n') {
            bytes += '\n';
        } else if (next == 'r') {
            bytes += '\r';
        } else if (next == 't') {
            bytes += '\t';
        } else if (next >= '0' && next <= '7') {
            int value = 0;
            std::size_t digits = 0;
            for (; digits < 3 && i < format.size() && format[i] >= '0' && format[i] <= '7'; ++digits, ++i) {
                value = value * 8 + (format[i] - '0');
            }
            --i;
            bytes += static_cast<char>(value);
        } else {
            bytes += next;
        }
    }
    return bytes;
}

std::string test_name(const std::string& name) {
    std::string text;
    for (const char c : name) {
        text += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return text;
}

}  // namespace

std::vector<DialogueCase> dialogue_cases() {
    std::vector<DialogueCase> cases;
    std::ifstream file(DIALOGUE_CASES);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) {
            fields.push_back(field);
        }
        fields.resize(5);
        DialogueCase c{test_name(fields[0]), unescaped(fields[1]), "", unescaped(fields[4])};
        std::istringstream counts(fields[2] == "-" ? "" : fields[2]);
        for (long long count = 0; counts >> count;) {
            c.output += prompt + tables(static_cast<std::int32_t>(count)) + question;
        }
        if (fields[3] == "prompt") {
            c.output += prompt;
        } else if (fields[3] != "question") {
            std::abort();  // a line the table's reader does not know
        }
        c.output += goodbye;
        cases.push_back(c);
    }
    if (cases.empty()) {
        std::abort();  // the table is missing: no test would run
    }
    return cases;
}
