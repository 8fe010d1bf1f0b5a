/*
 * Formats both tables into one shared static buffer, which empties through write() when room runs
 * short or a caller flushes. Each entry point sets the descriptor before anything is put, and its
 * closing flush sends the rows still pending.
 */
#include "baseline.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

namespace {

struct Buffer {
    int fd;
    std::size_t used = 0;
    char bytes[64 * 1024];

    void flush() {
        for (std::size_t done = 0; done < used;) {
            const ssize_t put = write(fd, bytes + done, used - done);
            if (put <= 0) {
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        used = 0;
    }
    void put(const char* text, std::size_t size) {
        std::memcpy(bytes + used, text, size);
        used += size;
    }
    void row(std::int32_t index, std::int32_t value) {
        // A row takes at most 10 + 11 + 3 + 11 + 1 = 36 bytes, so with 64 free neither put nor
        // to_chars can run out of room.
        if (sizeof bytes - used < 64) {
            flush();
        }
        put("\tZahl n = ", 10);
        used = static_cast<std::size_t>(std::to_chars(bytes + used, bytes + sizeof bytes, index).ptr - bytes);
        put(" : ", 3);
        used = static_cast<std::size_t>(std::to_chars(bytes + used, bytes + sizeof bytes, value).ptr - bytes);
        put("\n", 1);
    }
};

Buffer buffer;

void write_tables(std::int32_t count) {
    buffer.put("\n", 1);
    // Unsigned, so doubling wraps: row 31 prints -2147483648 and every row from 32 on prints 0.
    std::uint32_t power = 1;
    // A 64-bit index lets the loop end even when count is the largest 32-bit value; a negative
    // count gives no rows.
    for (std::int64_t i = 0; i <= count; ++i) {
        buffer.row(static_cast<std::int32_t>(i), static_cast<std::int32_t>(power));
        power += power;
    }
    buffer.put("\n", 1);
    std::uint32_t factorial = 1;
    for (std::int64_t i = 0; i <= count; ++i) {
        buffer.row(static_cast<std::int32_t>(i), static_cast<std::int32_t>(factorial));
        factorial *= static_cast<std::uint32_t>(i) + 1U;
    }
}

constexpr char prompt[] = "\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t";
constexpr char question[] = "\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?";
constexpr char farewell[] = "Und tschuess ...";

}  // namespace

void write_tables_baseline(int fd, std::int32_t count) {
    buffer.fd = fd;
    write_tables(count);
    buffer.flush();
}

void write_dialogue_baseline(int fd, std::int32_t count, int passes) {
    buffer.fd = fd;
    for (int pass = 0; pass < passes; ++pass) {
        // The - 1 leaves out the literal's closing zero byte.
        buffer.put(prompt, sizeof prompt - 1);
        buffer.flush();
        write_tables(count);
        buffer.put(question, sizeof question - 1);
        buffer.flush();
    }
    buffer.put(farewell, sizeof farewell - 1);
    buffer.flush();
}
