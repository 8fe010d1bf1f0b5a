/*
 * Puts memory files, /dev/full or a lowered file size limit behind Input and Output. Constructors
 * open the descriptors and destructors close them. Contents are read back by offset, which leaves
 * the file position to the code under test.
 */
#include "stand_in_streams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int checked(int fd) {
    if (fd < 0) {
        std::perror("test stream");
        std::abort();
    }
    return fd;
}

// Everything from `offset` to the end of the file.
std::string read_from(int fd, off_t offset) {
    std::string text;
    char buffer[1 << 16];
    for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, offset)) > 0; offset += got) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

int file_holding(std::string_view bytes) {
    const int fd = checked(memfd_create("test-input", MFD_CLOEXEC));
    // Writing at offset 0 leaves the position at 0, where the first read starts.
    if (pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
    return fd;
}

InputOf::InputOf(std::string_view bytes) { in.stream.fd = file_holding(bytes); }

InputOf::~InputOf() { close(in.stream.fd); }

std::string InputOf::rest() {
    // With "5\n7" read and one byte used, the buffer still gives "\n7" and the file nothing.
    return std::string(in.buffer + in.next, in.filled - in.next) +
           read_from(in.stream.fd, lseek(in.stream.fd, 0, SEEK_CUR));
}

Capture::Capture() { out->fd = checked(memfd_create("test-output", MFD_CLOEXEC)); }

Capture::~Capture() { close(out->fd); }

std::string Capture::text() {
    flush(*out);
    return read_from(out->fd, 0);
}

FullDisk::FullDisk() { out->fd = checked(open("/dev/full", O_WRONLY | O_CLOEXEC)); }

FullDisk::~FullDisk() { close(out->fd); }

FillingDisk::FillingDisk(std::size_t room) {
    getrlimit(RLIMIT_FSIZE, &limit_before);
    // Only the soft limit drops; the hard one stays, so make_room can raise it again without
    // privileges.
    const rlimit limit{room, limit_before.rlim_max};
    // By default SIGXFSZ ends the process at a write past the limit; ignored, the write fails with
    // EFBIG.
    signal_before = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::abort();
    }
}

FillingDisk::~FillingDisk() {
    make_room();
    std::signal(SIGXFSZ, signal_before);
}

void FillingDisk::make_room() { setrlimit(RLIMIT_FSIZE, &limit_before); }
