#include <fcntl.h>
#include <io.h>

#include <climits>

#include "stream.h"

// The C runtime's own descriptors: _read keeps standard input's text mode (CR
// LF arrives as a line feed, Ctrl+Z at a console ends input), and _write on
// the binary standard output hands each buffer to the system as it is.

void prepare_standard_streams() { (void)_setmode(standard_output, _O_BINARY); }

std::size_t read_input(int fd, char* buffer, std::size_t size) {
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
