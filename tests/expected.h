// What the program is expected to write, worked out here the plain way and
// apart from the code under test: its texts, the table values and the tables.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>

// prompt, question and goodbye, from tests/texts.txt.
#include "texts.h"

// Row i of each table, in 32-bit two's-complement arithmetic.
inline std::int32_t power(std::int64_t i) {
    return static_cast<std::int32_t>(i < 32 ? std::uint32_t{1} << i : 0U);
}

inline std::int32_t factorial(std::int64_t i) {
    std::uint32_t f = 1;
    for (std::int64_t k = 2; k <= i && f != 0; ++k) {
        f *= static_cast<std::uint32_t>(k);
    }
    return static_cast<std::int32_t>(f);
}

// The rows `first` to `last` of one table.
inline std::string rows(std::int64_t first, std::int64_t last, std::int32_t (*value)(std::int64_t)) {
    std::string text;
    char row[64];
    for (std::int64_t i = first; i <= last; ++i) {
        text.append(row, static_cast<std::size_t>(std::snprintf(row, sizeof row, "\tZahl n = %lld : %d\n",
                                                                static_cast<long long>(i), value(i))));
    }
    return text;
}

// Both tables for `count`, each after its line feed.
inline std::string tables(std::int32_t count) {
    std::string text = "\n";
    text += rows(0, count, power);
    text += '\n';
    text += rows(0, count, factorial);
    return text;
}

inline bool exited_cleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
