// baseline COUNT: writes the two tables for COUNT to standard output the
// plain way, for run.py to set beside the program.
#include <cstdlib>

#include "baseline.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    write_tables_baseline(1, static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10)));
    return 0;
}
