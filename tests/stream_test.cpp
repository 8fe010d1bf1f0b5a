#include "stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A pipe whose ends go away with the object; either end may be non-blocking.
struct Pipe {
    explicit Pipe(bool nonblocking_read = false, bool nonblocking_write = false) {
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        if (nonblocking_read) {
            fcntl(fds[0], F_SETFL, O_NONBLOCK);
        }
        if (nonblocking_write) {
            fcntl(fds[1], F_SETFL, O_NONBLOCK);
        }
    }
    ~Pipe() {
        close_reader();
        close_writer();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_reader() {
        if (fds[0] >= 0) {
            close(fds[0]);
            fds[0] = -1;
        }
    }
    void close_writer() {
        if (fds[1] >= 0) {
            close(fds[1]);
            fds[1] = -1;
        }
    }
    int fds[2] = {-1, -1};
};

// One read of the descriptor `fd`, as the program reads standard input.
std::size_t read_input_of(int fd, char* buffer, std::size_t size) {
    InputStream in{.fd = fd};
    return read_input(in, buffer, size);
}

std::string all_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    return bytes;
}

TEST(ReadInput, WaitsOnANonBlockingDescriptorUntilBytesCome) {
    Pipe pipe(true, false);
    std::thread writer([&] {
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(write(pipe.fds[1], "7\n", 2), 2);
        std::this_thread::sleep_for(100ms);
        pipe.close_writer();
    });
    char buffer[16];
    EXPECT_EQ(read_input_of(pipe.fds[0], buffer, sizeof buffer), 2U);
    EXPECT_EQ(std::string(buffer, 2), "7\n");
    EXPECT_EQ(read_input_of(pipe.fds[0], buffer, sizeof buffer), 0U) << "the end of input";
    writer.join();
}

TEST(ReadInput, GivesNothingOnAnUnreadableDescriptor) {
    char buffer[16];
    EXPECT_EQ(read_input_of(-1, buffer, sizeof buffer), 0U);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(read_input_of(out, buffer, sizeof buffer), 0U);
    close(out);
}

// Runs `call` in a child, bounded by an alarm, so that a call that tries
// again for ever fails the test instead of holding it; true if the call
// returned true there.
template <typename Call>
bool true_in_a_bounded_child(Call call) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        _exit(call() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Errors that no retry mends end the input, whatever their number: one
// numbered below EINTR (ESRCH, from a /proc file of a process that has gone)
// and one above it (EBADF).
TEST(ReadInput, GivesNothingOnAnErrorThatLasts) {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const int gone = open(("/proc/" + std::to_string(child) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    char buffer[16];
    ASSERT_EQ(read(gone, buffer, sizeof buffer), -1);
    ASSERT_EQ(errno, ESRCH);
    static_assert(ESRCH < EINTR && EBADF > EINTR);
    EXPECT_TRUE(true_in_a_bounded_child([&] { return read_input_of(gone, buffer, sizeof buffer) == 0; }));
    close(gone);
    EXPECT_TRUE(true_in_a_bounded_child([&] { return read_input_of(gone, buffer, sizeof buffer) == 0; }))
        << "a closed descriptor";
}

// From here on in this process, each of the system calls `calls` returns at
// once without being made: -1 with errno `error`, or 0 where `error` is 0.
bool make_calls_return(std::initializer_list<long> calls, unsigned error) {
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : calls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// glibc's poll is the system's poll where there is one, else ppoll.
const std::initializer_list<long> poll_calls = {
#ifdef SYS_poll
    SYS_poll,
#endif
    SYS_ppoll};

// Where even waiting fails for good, a read ends the input and a write
// fails, instead of trying again for ever, whatever the error's number: poll
// refusing a descriptor past the limit of open files, lowered to 0
// (EINVAL), and a poll that is refused (EPERM, below EINTR) or finds no
// memory (ENOMEM).
TEST(Stream, AWaitThatFailsForGoodEndsTheCall) {
    static_assert(EPERM < EINTR && ENOMEM > EINTR && EINVAL > EINTR);
    struct {
        const char* name;
        bool (*make_waits_fail)();
    } const failures[] = {
        {"no open files",
         [] {
             const rlimit none{0, 0};
             return setrlimit(RLIMIT_NOFILE, &none) == 0;
         }},
        {"EPERM", [] { return make_calls_return(poll_calls, EPERM); }},
        {"ENOMEM", [] { return make_calls_return(poll_calls, ENOMEM); }},
    };
    for (const auto& failure : failures) {
        for (const bool reading : {true, false}) {
            Pipe pipe(reading, !reading);
            if (!reading) {
                // Fills the pipe, which takes only what fits.
                const std::string fill = all_bytes(1 << 20);
                ASSERT_GT(write(pipe.fds[1], fill.data(), fill.size()), 0);
            }
            EXPECT_TRUE(true_in_a_bounded_child([&] {
                char byte = 'x';
                return failure.make_waits_fail() && (reading ? read_input_of(pipe.fds[0], &byte, 1) == 0
                                                             : !write_output(pipe.fds[1], &byte, 1));
            })) << (reading ? "read, " : "write, ")
                << failure.name;
        }
    }
}

// A write that takes no byte and reports no error would be made again for
// ever; it is a failed write. errno holds what an earlier call left in it,
// here an interrupted or a would-block call, which a failed write would have
// been tried again after.
TEST(WriteOutput, FailsWhereTheSystemTakesNoByte) {
    for (const int earlier : {EINTR, EAGAIN}) {
        Pipe pipe;
        EXPECT_TRUE(true_in_a_bounded_child([&] {
            const bool refused = make_calls_return({SYS_write}, 0);
            errno = earlier;
            return refused && !write_output(pipe.fds[1], "x", 1);
        })) << "errno before "
            << earlier;
    }
}

// A signal whose handler does not restart system calls interrupts a read
// or a write that waits; the call is made again. The helper threads act only
// once three signals have come while the call waits, so each call has been
// interrupted, however slow the machine.
std::atomic<int> signals_delivered{0};
void count_signal(int /*signal*/) { signals_delivered.fetch_add(1); }

// The helper threads block the timer's signal, so that it interrupts the
// calls under test and not a helper's sleep.
void keep_signals_for_the_main_thread() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
}

void wait_for_three_more_signals(int before) {
    while (signals_delivered.load() < before + 3) {
        std::this_thread::sleep_for(1ms);
    }
}

TEST(Stream, ReadsAndWritesGoOnAfterASignal) {
    static_assert(std::atomic<int>::is_always_lock_free);
    struct sigaction action {};
    action.sa_handler = count_signal;  // no SA_RESTART
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
    const itimerval every_20ms{{0, 20000}, {0, 20000}};
    const itimerval off{};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_20ms, nullptr), 0);

    // Readers that wait for a byte: in read on a blocking pipe, in poll on a
    // non-blocking one.
    for (const bool nonblocking : {false, true}) {
        Pipe pipe(nonblocking, false);
        const int signals_before = signals_delivered.load();
        std::thread writer([&] {
            keep_signals_for_the_main_thread();
            wait_for_three_more_signals(signals_before);
            EXPECT_EQ(write(pipe.fds[1], "a", 1), 1);
        });
        char byte = 0;
        EXPECT_EQ(read_input_of(pipe.fds[0], &byte, 1), 1U) << "non-blocking: " << nonblocking;
        EXPECT_EQ(byte, 'a');
        writer.join();
    }

    // Writers that wait for room in a full pipe, in write or in poll.
    const std::string bytes = all_bytes(1 << 20);
    for (const bool nonblocking : {false, true}) {
        Pipe pipe(false, nonblocking);
        std::string arrived;
        const int signals_before = signals_delivered.load();
        std::thread reader([&] {
            keep_signals_for_the_main_thread();
            wait_for_three_more_signals(signals_before);
            char buffer[1 << 16];
            for (ssize_t got; (got = read(pipe.fds[0], buffer, sizeof buffer)) > 0;) {
                arrived.append(buffer, static_cast<std::size_t>(got));
            }
        });
        EXPECT_TRUE(write_output(pipe.fds[1], bytes.data(), bytes.size())) << "non-blocking: " << nonblocking;
        pipe.close_writer();
        reader.join();
        EXPECT_TRUE(arrived == bytes) << "non-blocking: " << nonblocking;
    }

    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before, nullptr);
}

// A reader that starts late and takes small bites: every byte arrives, in
// order, though the pipe is full most of the time.
TEST(WriteOutput, DeliversEveryByteThroughAFullNonBlockingPipe) {
    const std::string bytes = all_bytes(3 << 20);
    for (const bool nonblocking : {false, true}) {
        Pipe pipe(false, nonblocking);
        std::string arrived;
        std::thread reader([&] {
            std::this_thread::sleep_for(200ms);
            char buffer[1 << 16];
            for (int bite = 0;; ++bite) {
                const ssize_t got = read(pipe.fds[0], buffer, bite < 50 ? 1000 : sizeof buffer);
                if (got <= 0) {
                    return;
                }
                arrived.append(buffer, static_cast<std::size_t>(got));
                if (bite < 50) {
                    std::this_thread::sleep_for(2ms);
                }
            }
        });
        EXPECT_TRUE(write_output(pipe.fds[1], bytes.data(), bytes.size()));
        pipe.close_writer();
        reader.join();
        EXPECT_EQ(arrived.size(), bytes.size()) << "non-blocking: " << nonblocking;
        EXPECT_TRUE(arrived == bytes) << "non-blocking: " << nonblocking;
    }
}

TEST(WriteOutput, FailsOnAFullDiskAClosedStreamAndAReaderThatWentAway) {
    prepare_standard_streams();  // a write to a pipe without reader is then EPIPE, not the end
    const std::string bytes = all_bytes(200000);

    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    EXPECT_FALSE(write_output(full, bytes.data(), bytes.size()));
    close(full);

    EXPECT_FALSE(write_output(-1, bytes.data(), bytes.size()));

    for (const bool nonblocking : {false, true}) {
        Pipe pipe(false, nonblocking);
        pipe.close_reader();
        EXPECT_FALSE(write_output(pipe.fds[1], bytes.data(), bytes.size()))
            << "non-blocking: " << nonblocking;
    }
    // A reader that goes away while the writer waits for room.
    Pipe pipe(false, true);
    std::thread reader([&] {
        std::this_thread::sleep_for(100ms);
        pipe.close_reader();
    });
    EXPECT_FALSE(write_output(pipe.fds[1], bytes.data(), bytes.size()));
    reader.join();
}

}  // namespace
