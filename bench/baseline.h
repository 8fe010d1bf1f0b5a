// The yardstick for the table writer: a careful but plain version that
// formats both numbers of every row with std::to_chars into a 64 KiB buffer
// and writes each full buffer with one call.
#pragma once

#include <cstdint>

void write_tables_baseline(int fd, std::int32_t count);

// The same dialogue as the program's for `passes` passes of `count`: each
// pass's prompt, tables and question, flushed before the answer would be
// read, then the farewell.
void write_dialogue_baseline(int fd, std::int32_t count, int passes);
