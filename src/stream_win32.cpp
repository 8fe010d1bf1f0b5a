#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdio>

#include "stream.h"

// The C runtime's own descriptors: _read keeps standard input's text mode (CR
// LF arrives as a line feed, Ctrl+Z ends input), and _write on the binary
// standard output hands each buffer to the system as it is.

namespace {

// Standard input as a file on disk: where its first read began, where the
// last one left it, and how many bytes text mode has handed out since. The
// offsets come from the system, not the runtime: the runtime's seek, even to
// ask, makes it forget that a Ctrl+Z ended the file. A pipe or a console has
// no offset (-1).
__int64 first_read_start = -1;
__int64 offset_after_last_read = -1;
unsigned long long handed_out = 0;

// The system's offset of a file on disk, or -1 for any other stream.
__int64 file_offset(int fd) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER offset{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !SetFilePointerEx(handle, LARGE_INTEGER{}, &offset, FILE_CURRENT)) {
        return -1;
    }
    return offset.QuadPart;
}

// The file's own bytes from `first_read_start` on, read in binary mode and
// translated as text mode does: CR LF becomes a line feed, a Ctrl+Z ends.
struct TextModeBytes {
    int fd;
    __int64 offset;  // in the file, of the next raw byte not yet translated
    char raw[4096];
    int size = 0;
    int at = 0;

    // The raw byte `ahead` places on (0 or 1), or -1 at the end of the file.
    // A new piece of the file is read only once the byte at `at` has been
    // looked at, so nothing before the new piece is needed again.
    int peek(int ahead) {
        if (at + ahead >= size) {
            const int got = _read(fd, raw, static_cast<unsigned>(sizeof raw));
            size = got > 0 ? got : 0;
            at = -ahead;
            if (size == 0) {
                return -1;
            }
        }
        return static_cast<unsigned char>(raw[at + ahead]);
    }

    // The next byte as text mode hands it out, or -1 at the end (a Ctrl+Z).
    int next() {
        const int byte = peek(0);
        if (byte < 0 || byte == '\x1a') {
            return -1;
        }
        const int step = byte == '\r' && peek(1) == '\n' ? 2 : 1;
        at += step;
        offset += step;
        return step == 2 ? '\n' : byte;
    }
};

// The file offset just after the first `used` of all bytes handed out, or -1
// unless the file's bytes, translated again, end with exactly the last read's
// `size` bytes in `buffer` (a file that changed meanwhile gives nothing back).
__int64 offset_of_used(int fd, const char* buffer, std::size_t size, std::size_t used) {
    TextModeBytes text{fd, first_read_start, {}};
    const unsigned long long last_read_begins = handed_out - size;
    __int64 offset = -1;
    for (unsigned long long index = 0; index < handed_out; ++index) {
        if (index == last_read_begins + used) {
            offset = text.offset;
        }
        const int byte = text.next();
        if (byte < 0 ||
            (index >= last_read_begins && buffer[index - last_read_begins] != static_cast<char>(byte))) {
            return -1;
        }
    }
    return offset;
}

}  // namespace

void prepare_standard_streams() { (void)_setmode(standard_output, _O_BINARY); }

std::size_t read_input(int fd, char* buffer, std::size_t size) {
    if (handed_out == 0) {
        first_read_start = file_offset(fd);
    }
    const int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    if (got <= 0) {
        return 0;
    }
    offset_after_last_read = file_offset(fd);
    handed_out += static_cast<unsigned>(got);
    return static_cast<std::size_t>(got);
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

// Text mode hands out fewer bytes than the file holds, so the offset to go
// back to is found by translating the file's bytes again from where the first
// read began. Only while the offset is still where the last read left it are
// the bytes after it ours to give back; where anything fails, it stays there.
void give_back_input(int fd, const char* buffer, std::size_t size, std::size_t used) {
    if (used >= size || first_read_start < 0 || offset_after_last_read < 0 || size > handed_out ||
        file_offset(fd) != offset_after_last_read ||
        _lseeki64(fd, first_read_start, SEEK_SET) != first_read_start) {
        return;
    }
    const int mode = _setmode(fd, _O_BINARY);
    const __int64 offset = offset_of_used(fd, buffer, size, used);
    (void)_setmode(fd, mode);
    (void)_lseeki64(fd, offset >= 0 ? offset : offset_after_last_read, SEEK_SET);
}
