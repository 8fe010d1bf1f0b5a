#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "stream.h"

namespace {

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// A descriptor may come non-blocking: its file description is shared with
// whoever handed it over (the shell's terminal, a parent's pipe), so the
// flag is left as it is and the program waits here instead. False if even
// waiting fails.
bool wait_for(int fd, short event) {
    pollfd ready{fd, event, 0};
    for (;;) {
        if (poll(&ready, 1, -1) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

// A reader that went away and a file past the size limit (ulimit -f) are
// both failed writes, as a full disk is; neither signal ends the program.
void prepare_standard_streams() {
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

// Where the read left the file is the offset before it and the bytes it got,
// not the offset asked for afterwards, which another process sharing the
// same open file may have moved meanwhile.
std::size_t read_input(InputStream& in, char* buffer, std::size_t size) {
    for (;;) {
        const off_t before = lseek(in.fd, 0, SEEK_CUR);
        const ssize_t got = read(in.fd, buffer, size);
        if (got >= 0) {
            in.last_read = {before, before < 0 ? -1 : before + got};
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR || (would_block() && wait_for(in.fd, POLLIN))) {
            continue;
        }
        return 0;
    }
}

void give_back_input(const InputStream& in, const char* /*buffer*/, std::size_t size, std::size_t used) {
    // Only while the offset is still where our last read left it are the
    // bytes after it ours to give back: a reader that moved it meanwhile has
    // taken them, and giving them back would hand them out twice.
    const off_t after = in.last_read.after;
    if (used < size && after >= 0 && lseek(in.fd, 0, SEEK_CUR) == after) {
        (void)lseek(in.fd, after - static_cast<off_t>(size - used), SEEK_SET);
    }
}

bool write_output(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0 || (errno != EINTR && !(would_block() && wait_for(fd, POLLOUT)))) {
            return false;
        }
    }
    return true;
}
