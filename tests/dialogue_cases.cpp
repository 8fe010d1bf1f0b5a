/*
 * Turns two tab-separated text files into test parameters. `table` splits the lines into fields,
 * `expanded` writes shorthands out as text that is still escaped, and `unescaped` makes bytes of
 * it last. Dialogue cases get their expected output put together from the texts and tables of
 * expected.h, while rest cases find theirs in the file itself. A table without cases aborts the
 * run instead of giving an empty suite.
 */
#include "dialogue_cases.h"

#include <algorithm>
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
            // At most three digits, so \0101 is the byte 8 followed by the character 1.
            for (; digits < 3 && i < format.size() && format[i] >= '0' && format[i] <= '7'; ++digits, ++i) {
                value = value * 8 + (format[i] - '0');
            }
            // The digit loop stops past the last digit, and the outer loop steps on once more,
            // which would skip a character.
            --i;
            bytes += static_cast<char>(value);
        } else {
            bytes += next;
        }
    }
    return bytes;
}

// The table's shorthands for long inputs: <N times TEXT> and <every byte>.
std::string expanded(const std::string& format) {
    std::string text;
    std::size_t at = 0;
    for (std::size_t open = format.find('<'); open != std::string::npos; open = format.find('<', at)) {
        const std::size_t close = format.find('>', open);
        const std::string inside = format.substr(open + 1, close - open - 1);
        text += format.substr(at, open - at);
        at = close + 1;
        if (inside == "every byte") {
            for (int byte = 0; byte < 256; ++byte) {
                // Always three digits, so that a digit after the shorthand is not read into the
                // last escape: byte 200 gives \310.
                const char octal[] = {'\\', static_cast<char>('0' + byte / 64),
                                      static_cast<char>('0' + byte / 8 % 8),
                                      static_cast<char>('0' + byte % 8)};
                text.append(octal, sizeof octal);
            }
            continue;
        }
        const std::size_t times = inside.find(" times ");
        if (close == std::string::npos || times == std::string::npos) {
            std::abort();  // a shorthand the table's reader does not know
        }
        // "3 times ab" gives ababab, and a count of 0 gives nothing; 7 is the length of " times ".
        for (long n = std::stol(inside.substr(0, times)); n > 0; --n) {
            text += inside.substr(times + 7);
        }
    }
    return text + format.substr(at);
}

// The lines of a table that are not comments, each split at its tabs into
// at least `fields` fields.
std::vector<std::vector<std::string>> table(const char* path, std::size_t fields) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> parts;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            parts.push_back(field);
        }
        // getline yields no field after a trailing tab, so missing fields are filled in as empty
        // strings and the callers' fixed indices stay in range.
        parts.resize(std::max(parts.size(), fields));
        lines.push_back(parts);
    }
    if (lines.empty()) {
        std::abort();  // the table is missing: no test would run
    }
    return lines;
}

std::string test_name(const std::string& name) {
    std::string text;
    for (const char c : name) {
        // Names that differ only in replaced characters become equal, and GoogleTest refuses
        // duplicate names in a suite.
        text += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return text;
}

}  // namespace

std::vector<DialogueCase> dialogue_cases() {
    std::vector<DialogueCase> cases;
    for (const std::vector<std::string>& fields : table(DIALOGUE_CASES, 5)) {
        DialogueCase c{test_name(fields[0]), unescaped(fields[1]), "", unescaped(fields[4])};
        std::istringstream counts(fields[2] == "-" ? "" : fields[2]);
        // The field "1 34" adds prompt, tables and question for 1, then again for 34; "-" adds
        // nothing.
        for (long long count = 0; counts >> count;) {
            c.output += prompt + tables(static_cast<std::int32_t>(count)) + question;
        }
        // The text shown last before the goodbye: a further prompt is added here, but a question
        // already ended the last count's output.
        if (fields[3] == "prompt") {
            c.output += prompt;
        } else if (fields[3] != "question") {
            std::abort();  // a line the table's reader does not know
        }
        c.output += goodbye;
        cases.push_back(c);
    }
    return cases;
}

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

std::vector<RestCase> rest_cases() {
    std::vector<RestCase> cases;
    for (const std::vector<std::string>& fields : table(REST_CASES, 3)) {
        // Expanding comes first because it produces escapes itself. The rest is also the tail of
        // the input, so the two cannot disagree.
        const std::string rest = unescaped(expanded(fields[2]));
        cases.push_back({test_name(fields[0]), unescaped(expanded(fields[1])) + rest, rest});
    }
    return cases;
}
