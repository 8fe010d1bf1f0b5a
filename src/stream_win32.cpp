#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdio>

#include "stream.h"
#include "text_mode.h"

// The C runtime's own descriptors: _read keeps standard input's text mode (CR
// LF arrives as a line feed, Ctrl+Z ends input), and _write on the binary
// standard output hands each buffer to the system as it is.

namespace {

// Standard input as a file on disk: the system's offset just before and just
// after the last read. The offsets come from the system, not the runtime:
// the runtime's seek, even to ask, makes it forget that a Ctrl+Z ended the
// file. A pipe or a console has no offset (-1).
__int64 input_offset_before_last_read = -1;
__int64 input_offset_after_last_read = -1;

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

}  // namespace

void prepare_standard_streams() { (void)_setmode(standard_output, _O_BINARY); }

std::size_t read_input(int fd, char* buffer, std::size_t size) {
    input_offset_before_last_read = file_offset(fd);
    const int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    input_offset_after_last_read = file_offset(fd);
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

// Text mode hands out fewer bytes than the file holds, so the offset to go
// back to is found by reading the last read's raw bytes again, from the
// offset before it to the one after it. Only while the offset is still where
// the last read left it are the bytes after it ours to give back; where
// anything fails, it stays there.
void give_back_input(int fd, const char* buffer, std::size_t size, std::size_t used) {
    // A text-mode read takes at most what it asked for and one byte more, to
    // see whether a CR at its end comes before a line feed.
    char raw[2 * 4096];
    const __int64 raw_size = input_offset_after_last_read - input_offset_before_last_read;
    if (input_offset_before_last_read < 0 || raw_size <= 0 || raw_size > static_cast<__int64>(sizeof raw) ||
        file_offset(fd) != input_offset_after_last_read ||
        _lseeki64(fd, input_offset_before_last_read, SEEK_SET) != input_offset_before_last_read) {
        return;
    }
    const int mode = _setmode(fd, _O_BINARY);
    int got = 0;
    for (int part = 0; got < raw_size; got += part) {
        part = _read(fd, raw + got, static_cast<unsigned>(raw_size - got));
        if (part <= 0) {
            break;
        }
    }
    (void)_setmode(fd, mode);
    const int raw_used = raw_size_of_used(raw, got, buffer, size, used);
    const __int64 offset =
        raw_used >= 0 ? input_offset_before_last_read + raw_used : input_offset_after_last_read;
    (void)_lseeki64(fd, offset, SEEK_SET);
}
