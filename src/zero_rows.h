// The rows of a table once its running value has reached 0: from there on
// every row is the same but for its index, and there can be two thousand
// million of them, so they are written at the speed the output takes them.
#pragma once

#include <cstdint>

#include "output.h"

// Writes the rows `first` to `last`, both included, each with the value 0.
// Writes nothing when first > last, and stops early once `out` has failed.
void write_zero_rows(Output& out, std::int32_t first, std::int32_t last);
