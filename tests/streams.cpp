/*
 * Backs test streams with a temporary file or memory, so input can be preset and output read back
 * as a string, and formats expected table rows one by one.
 */
#include "streams.h"

#include <cstdlib>

std::FILE* file_holding(std::string_view bytes) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

std::string InputOf::rest() {
    std::string rest;
    // A pending byte, 0 included, precedes what the file still holds; negative means none.
    if (in.pending >= 0) {
        rest += static_cast<char>(in.pending);
    }
    for (int byte = std::getc(in.file); byte != EOF; byte = std::getc(in.file)) {
        rest += static_cast<char>(byte);
    }
    return rest;
}

Capture::Capture() { out->file = open_memstream(&data, &size); }

Capture::~Capture() {
    // Closing may still write to the buffer, so it comes before the free.
    std::fclose(out->file);
    std::free(data);
}

std::string Capture::text() {
    flush(*out);
    // Only this brings data and size up to date.
    std::fflush(out->file);
    return {data, size};
}

std::string plain_rows(long long first, long long last, long long (*value)(long long index)) {
    std::string rows;
    char row[64];
    for (long long index = first; index <= last; ++index) {
        // Two 20-character numbers make 54 characters at most, so row never truncates.
        rows.append(row, static_cast<std::size_t>(std::snprintf(row, sizeof row, "\tZahl n = %lld : %lld\n",
                                                                index, value(index))));
    }
    return rows;
}
