// The table writer against the plain baseline, both writing to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "baseline.h"
#include "tables.h"

namespace {

void WriteTables(benchmark::State& state) {
    auto out = std::make_unique<Output>();
    out->fd = open("/dev/null", O_WRONLY);
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        write_tables(*out, count);
        // Inside the timed loop, so each iteration pays for its last partial buffer and the next
        // starts empty.
        flush(*out);
    }
    close(out->fd);
    // Two tables of count + 1 rows each: a count of 30 makes 62 items per iteration.
    state.SetItemsProcessed(state.iterations() * 2 * (count + 1));
}

void Baseline(benchmark::State& state) {
    const int null = open("/dev/null", O_WRONLY);
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        // Flushes before it returns, so no separate flush is needed here.
        write_tables_baseline(null, count);
    }
    close(null);
    state.SetItemsProcessed(state.iterations() * 2 * (count + 1));
}

}  // namespace

BENCHMARK(WriteTables)
    ->Arg(30)
    ->Arg(999)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(30000000)
    ->Unit(benchmark::kMillisecond);
// The same counts as above, so that the results compare pair by pair.
BENCHMARK(Baseline)->Arg(30)->Arg(999)->Arg(1000)->Arg(100000)->Arg(30000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
