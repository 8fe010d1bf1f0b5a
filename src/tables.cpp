#include "tables.h"

#include "rows.h"
#include "zero_rows.h"

namespace {

// Running values are unsigned so that they wrap modulo 2^32 without undefined
// behaviour; each row shows the same bits read as a signed number.
std::int32_t as_signed(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

std::uint32_t doubled(std::uint32_t power, std::int32_t /*index*/) { return power + power; }

std::uint32_t next_factorial(std::uint32_t factorial, std::int32_t index) {
    return factorial * (static_cast<std::uint32_t>(index) + 1U);
}

// Once a running value has wrapped to 0 it stays 0, which is where the rows
// become alike and the fast path takes over. The index never steps past the
// count, so even the largest count ends after count + 1 rows.
template <typename Next>
void write_table(Output& out, std::int32_t count, Next next) {
    std::uint32_t value = 1;
    for (std::int32_t index = 0; index <= count; ++index) {
        if (value == 0) {
            write_zero_rows(out, index, count);
            return;
        }
        mark_written(out, format_row(reserve_space(out, max_row_size), index, as_signed(value)));
        if (index == count) {
            return;
        }
        value = next(value, index);
    }
}

}  // namespace

void write_tables(Output& out, std::int32_t count) {
    write_text(out, "\n");
    write_table(out, count, doubled);
    write_text(out, "\n");
    write_table(out, count, next_factorial);
}
