// The yardstick for the table writer: a careful but plain version that
// formats both numbers of every row with std::to_chars into a 64 KiB buffer
// and writes each full buffer with one call.
#pragma once

#include <cstdint>

void write_tables_baseline(int fd, std::int32_t count);
