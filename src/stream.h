// The standard streams beneath the program's own buffers. All that differs
// between platforms is kept here, with one side for POSIX (stream_posix.cpp)
// and one for Windows (stream_win32.cpp).
//
// Writes go to a descriptor; reads come from an InputStream, which keeps
// with the descriptor what the give-back at the end needs of the reads.
//
// A read waits until at least one byte or the end of input comes, and a write
// delivers every byte, even on a descriptor that another program left
// non-blocking or when a signal interrupts the call. Only the end of input or
// a real error (a full disk, a reader that went away) stops them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;

// How a line end goes out. On Windows standard output is written in binary
// mode and the program writes CR LF itself, so that large blocks of rows are
// formatted once with it instead of being translated byte by byte.
#ifdef _WIN32
inline constexpr std::string_view line_end = "\r\n";
#else
inline constexpr std::string_view line_end = "\n";
#endif

// Once, before the first read or write: a reader that goes away or a file
// that reaches its size limit becomes a failed write instead of ending the
// program; on Windows standard output goes
// to binary mode while standard input keeps its text mode.
void prepare_standard_streams();

// The most that one read of standard input takes: the reader's buffer.
inline constexpr std::size_t input_read_size = 4096;

// Where a read found the stream and left it: the system's offsets of a file
// on disk, -1 for a stream that has none (a pipe, a terminal).
struct InputSpan {
    std::int64_t before;
    std::int64_t after;
};

// The stream that the program reads, standard input. All but the descriptor
// is set by the reads, starting from zero, and read by the give-back.
struct InputStream {
    int fd;
    InputSpan last_read{};
#ifdef _WIN32
    // A read at a Ctrl+Z takes bytes of the file that text mode hands out
    // as nothing, so the bytes to give back belong to the read before it.
    // POSIX needs no such thing: a read that brings nothing there moves no
    // offset.
    InputSpan last_read_with_bytes{};
#endif
};

// Reads up to `size` bytes (at most input_read_size on Windows) into
// `buffer` and returns how many came, at least one; 0 means the end of input
// or an error.
std::size_t read_input(InputStream& in, char* buffer, std::size_t size);

// Writes all `size` bytes; false if the stream refused some of them.
bool write_output(int fd, const char* data, std::size_t size);

// Once, at the end of the run. The last read that brought any bytes brought
// `size` bytes into `buffer` (a read that brought none may have followed),
// and the program used only the first `used` of them: where the stream can
// go back (a file on disk), its offset moves back to just after the last
// byte used, so that the next reader of the same open file starts there; on
// Windows, where text mode ended the input at a Ctrl+Z, the next reader
// starts at the Ctrl+Z. A pipe or a terminal keeps what was read ahead.
// Where the offset cannot be found exactly, or another reader of the same
// open file has moved it since the last read, it stays where it is, so that
// no byte reaches two readers.
void give_back_input(const InputStream& in, const char* buffer, std::size_t size, std::size_t used);
