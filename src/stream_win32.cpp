#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdio>

#include "stream.h"

// The C runtime's own descriptors: _read keeps standard input's text mode (CR
// LF arrives as a line feed, Ctrl+Z at a console ends input), and _write on
// the binary standard output hands each buffer to the system as it is.

namespace {

// Where in the file the last read of standard input began, or -1 where the
// stream has no position (a pipe, a console).
__int64 last_read_start = -1;

// Room for the file's own bytes behind one read: at most two for each byte
// handed out (CR LF), and the line feed the runtime looks ahead for.
char file_bytes[2 * 4096 + 2];

}  // namespace

void prepare_standard_streams() { (void)_setmode(standard_output, _O_BINARY); }

std::size_t read_input(int fd, char* buffer, std::size_t size) {
    last_read_start = _telli64(fd);
    const int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool write_output(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const int put = _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Text mode handed out fewer bytes than the file holds, so the offset to go
// back to is found in the file's own bytes: the last read's bytes are read
// again in binary mode and translated as the runtime does (CR LF to a line
// feed, a Ctrl+Z as the end). Only if that gives exactly what the read handed
// out is the offset moved; anything else (a file that changed meanwhile)
// leaves it where the read left it.
void give_back_input(int fd, const char* buffer, std::size_t size, std::size_t used) {
    if (used >= size || last_read_start < 0) {
        return;
    }
    const __int64 end = _telli64(fd);
    if (end < last_read_start || end - last_read_start > static_cast<__int64>(sizeof file_bytes) ||
        _lseeki64(fd, last_read_start, SEEK_SET) != last_read_start) {
        return;
    }
    const unsigned length = static_cast<unsigned>(end - last_read_start);
    const int mode = _setmode(fd, _O_BINARY);
    const int got = _read(fd, file_bytes, length);
    (void)_setmode(fd, mode);

    bool exact = got == static_cast<int>(length);
    std::size_t at = 0;  // in the file's bytes
    std::size_t handed_out = 0;
    std::size_t offset_used = 0;
    // A Ctrl+Z ends a text-mode read: the file's bytes from there on were
    // never handed out.
    while (exact && at < length && file_bytes[at] != '\x1a') {
        if (handed_out == used) {
            offset_used = at;
        }
        if (handed_out == size) {
            // All handed out: what may be left is a CR that the runtime kept
            // back, as its line feed comes with the next read.
            exact = at + 1 == length && file_bytes[at] == '\r';
            break;
        }
        const bool crlf = file_bytes[at] == '\r' && at + 1 < length && file_bytes[at + 1] == '\n';
        const char byte = crlf ? '\n' : file_bytes[at];
        exact = buffer[handed_out] == byte;
        at += crlf ? 2 : 1;
        ++handed_out;
    }
    exact = exact && handed_out == size;
    (void)_lseeki64(fd, exact ? last_read_start + static_cast<__int64>(offset_used) : end, SEEK_SET);
}
