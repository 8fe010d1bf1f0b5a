// baseline COUNT [PASSES]: writes the two tables for COUNT to standard output
// the plain way, for run.py to set beside the program; with PASSES, the
// whole dialogue of that many passes, flushed where the program flushes.
#include <cstdlib>

#include "baseline.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    const auto count = static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10));
    if (argc == 3) {
        write_dialogue_baseline(1, count, static_cast<int>(std::strtol(argv[2], nullptr, 10)));
    } else {
        write_tables_baseline(1, count);
    }
    return 0;
}
