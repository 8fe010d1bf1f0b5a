// sink: reads standard input to its end in reads of 128 KiB, as cat does,
// and prints how many bytes came and then the last 200 of them, so that a
// stream of a hundred gigabytes can be checked without being stored.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main() {
    static char buffer[128 * 1024];
    static char tail[200];
    std::size_t kept = 0;
    unsigned long long total = 0;
    for (;;) {
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(got);
        total += size;
        if (size >= sizeof tail) {
            std::memcpy(tail, buffer + size - sizeof tail, sizeof tail);
            kept = sizeof tail;
        } else {
            const std::size_t keep = std::min(kept, sizeof tail - size);
            std::memmove(tail, tail + kept - keep, keep);
            std::memcpy(tail + keep, buffer, size);
            kept = keep + size;
        }
    }
    std::printf("%llu\n", total);
    std::fwrite(tail, 1, kept, stdout);
    return 0;
}
