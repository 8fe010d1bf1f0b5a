// The table block: for one count, a line feed and the powers of two, then a
// line feed and the factorials, each for the row indices 0 to count (no rows
// for a negative count). The values are kept in 32-bit two's-complement
// arithmetic and wrap without notice.
#pragma once

#include <cstdint>

#include "output.h"

void write_tables(Output& out, std::int32_t count);
