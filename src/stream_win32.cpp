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

// The system's offset of a file on disk, or -1 for any other stream: not the
// runtime's, whose seek, even to ask, makes it forget that a Ctrl+Z ended the
// file.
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

std::size_t read_input(InputStream& in, char* buffer, std::size_t size) {
    in.last_read.before = file_offset(in.fd);
    const int got =
        _read(in.fd, buffer, static_cast<unsigned>(size < input_read_size ? size : input_read_size));
    in.last_read.after = file_offset(in.fd);
    if (got <= 0) {
        return 0;
    }
    in.last_read_with_bytes = in.last_read;
    return static_cast<std::size_t>(got);
}

bool write_output(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const int written = _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Text mode hands out fewer bytes than the file holds, so the offset to go
// back to is found by reading the raw bytes of the last read that handed out
// any again and translating them. Only while the offset is still where the
// last read left it are the bytes after it ours to give back; where anything
// fails, it stays there.
void give_back_input(const InputStream& in, const char* buffer, std::size_t size, std::size_t used) {
    InputSpan span = in.last_read_with_bytes;
    // A read that handed out nothing but took bytes began at a Ctrl+Z:
    // translated, its bytes must give nothing, and the next reader starts
    // at its start.
    if (in.last_read.after != in.last_read_with_bytes.after) {
        span = in.last_read;
        size = used = 0;
    }
    // A text-mode read takes at most what it asked for and one byte more, to
    // see whether a CR at its end comes before a line feed.
    char raw[input_read_size + 1];
    const __int64 raw_size = span.after - span.before;
    if (span.before < 0 || raw_size <= 0 || raw_size > static_cast<__int64>(sizeof raw) ||
        file_offset(in.fd) != in.last_read.after || _lseeki64(in.fd, span.before, SEEK_SET) != span.before) {
        return;
    }
    const int mode = _setmode(in.fd, _O_BINARY);
    int got = 0;
    for (int part = 0; got < raw_size; got += part) {
        part = _read(in.fd, raw + got, static_cast<unsigned>(raw_size - got));
        if (part <= 0) {
            break;
        }
    }
    (void)_setmode(in.fd, mode);
    const int raw_used = raw_bytes_used(raw, got, buffer, size, used);
    (void)_lseeki64(in.fd, raw_used >= 0 ? span.before + raw_used : in.last_read.after, SEEK_SET);
}
