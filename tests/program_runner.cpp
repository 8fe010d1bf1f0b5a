#include "program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_in(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

void place(int from, int target) {
    if (from < 0) {
        close(target);
    } else if (from != target) {
        dup2(from, target);
    }
}

// The program under test: the one named by WERTETABELLE_PROGRAM (an installed
// one), or else the one just built.
std::string program() {
    const char* named = std::getenv("WERTETABELLE_PROGRAM");
    return named != nullptr && *named != '\0' ? named : WERTETABELLE_PROGRAM;
}

// Every program started and not yet reaped, so that each ends with its
// test, whichever assertion returned from the test before its wait.
std::vector<pid_t>& running() {
    static std::vector<pid_t> pids;
    return pids;
}

struct EndEveryProgramWithItsTest : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { end_every_program(); }
};

const bool ending_every_program = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndEveryProgramWithItsTest);
    return true;
}();

std::vector<std::string> program_with(const std::vector<std::string>& args) {
    std::vector<std::string> words{program()};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// Starts the command `words` (a path and its arguments) with the given
// standard streams; see start_program.
pid_t start_command(int in, int out, int err, std::vector<std::string> words, bool terminal,
                    rlim_t file_size_limit = rlim_t{1} << 30) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // A program that ended early must not take the test with it when the
    // test writes on.
    signal(SIGPIPE, SIG_IGN);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // And should the test itself be killed (ctest's time-out), the
        // program goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        // Moved out of the way first, so that placing one does not close another.
        const int from[3] = {in < 0 ? -1 : fcntl(in, F_DUPFD, 10), out < 0 ? -1 : fcntl(out, F_DUPFD, 10),
                             err < 0 ? -1 : fcntl(err, F_DUPFD, 10)};
        for (int target = 0; target < 3; ++target) {
            place(from[target], target);
        }
        for (int fd = 3; fd < 1024; ++fd) {
            close(fd);
        }
        if (terminal) {
            setsid();
            ioctl(0, TIOCSCTTY, 0);
        }
        // A program that loops writing into a file fails at once, before
        // it fills the disk: no output of any test comes near 1 GiB.
        const rlimit file_size{file_size_limit, file_size_limit};
        setrlimit(RLIMIT_FSIZE, &file_size);
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        running().push_back(pid);
    }
    return pid;
}

// Runs `words` with standard input from a file holding `input` and standard
// output and error into files.
Finished run_on_files(std::string_view input, std::vector<std::string> words,
                      rlim_t file_size_limit = rlim_t{1} << 30) {
    TempFile in(input);
    TempFile out;
    TempFile err;
    const int fds[3] = {in.open_for_reading(), out.open_for_writing(), err.open_for_writing()};
    const pid_t pid = start_command(fds[0], fds[1], fds[2], std::move(words), false, file_size_limit);
    for (int fd : fds) {
        close(fd);
    }
    const int status = wait_for_exit(pid);
    return {status, read_file(out.path), read_file(err.path)};
}

}  // namespace

pid_t start_program(int in, int out, int err, const std::vector<std::string>& args, bool terminal) {
    return start_command(in, out, err, program_with(args), terminal);
}

pid_t start_program_under(const std::vector<std::string>& tool, int in, int out, int err) {
    std::vector<std::string> words = tool;
    words.push_back(program());
    return start_command(in, out, err, std::move(words), false);
}

int wait_for_exit(pid_t pid, int seconds) {
    const auto deadline = deadline_in(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::erase(running(), pid);
    return status;
}

void end_every_program() {
    for (const pid_t pid : running()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    running().clear();
}

namespace {

// The fields of /proc/PID/stat after the command name, which may hold blanks.
std::vector<std::string> stat_fields(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream rest(stat.substr(stat.rfind(") ") + 2));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

long long cpu_ticks(pid_t pid) {
    const std::vector<std::string> fields = stat_fields(pid);
    // utime and stime, fields 14 and 15 of the whole line.
    return fields.size() > 12 ? std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str()) : -1;
}

long long wakeups(pid_t pid) {
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    long long switches = -1;
    for (std::string line; std::getline(status, line);) {
        if (line.find("ctxt_switches:") != std::string::npos) {
            switches = std::max(switches, 0LL) + std::atoll(line.substr(line.find(':') + 1).c_str());
        }
    }
    return switches;
}

bool asleep(pid_t pid) {
    const std::vector<std::string> fields = stat_fields(pid);
    return !fields.empty() && fields[0] == "S";
}

namespace {

// Ended, and a zombie not yet reaped.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// True once the child sleeps in a call on descriptor `fd` (its number and
// first argument lead /proc/PID/syscall), or in poll, where a non-blocking
// stream has it wait. A program that spins on a non-blocking descriptor
// passes through the same calls, so it must also be asleep in them.
bool sleeps_in(pid_t pid, long call_number, int fd, int seconds) {
    const std::string base = "/proc/" + std::to_string(pid);
    char on_fd[64];
    std::snprintf(on_fd, sizeof on_fd, "%ld 0x%x ", call_number, fd);
    const std::string in_call = on_fd;
    const std::string polling = std::to_string(SYS_poll) + " ";
    const auto deadline = deadline_in(seconds);
    while (Clock::now() < deadline) {
        // Ended means it will never wait again.
        if (has_ended(pid)) {
            return false;
        }
        const std::string call = read_file(base + "/syscall");
        const std::string stat = read_file(base + "/stat");
        const std::size_t state = stat.rfind(") ");
        const bool asleep = state != std::string::npos && stat.compare(state, 3, ") S") == 0;
        if (asleep && (call.starts_with(in_call) || call.starts_with(polling)) &&
            read_file(base + "/syscall") == call) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace

bool waits_for_input(pid_t pid, int seconds) { return sleeps_in(pid, SYS_read, 0, seconds); }

bool waits_to_write(pid_t pid, int seconds) { return sleeps_in(pid, SYS_write, 1, seconds); }

namespace {

long long io_count(pid_t pid, const std::string& field) {
    const std::string io = read_file("/proc/" + std::to_string(pid) + "/io");
    const std::size_t at = io.find(field + ": ");
    return at == std::string::npos ? 0 : std::atoll(io.c_str() + at + field.size() + 2);
}

}  // namespace

long long finished_reads(pid_t pid) { return io_count(pid, "syscr"); }

long long finished_writes(pid_t pid) { return io_count(pid, "syscw"); }

long long written_bytes(pid_t pid) { return io_count(pid, "wchar"); }

bool ended_unreaped(pid_t pid, int seconds) {
    const auto deadline = deadline_in(seconds);
    while (Clock::now() < deadline) {
        if (has_ended(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void read_until(int fd, std::string& text, std::size_t size, int seconds) {
    const auto deadline = deadline_in(seconds);
    char buffer[1 << 16];
    while (text.size() < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string read_ready(int fd) {
    std::string text;
    char buffer[1 << 16];
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

TempFile::TempFile(std::string_view bytes) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/wertetabelle-test-XXXXXX";
    path = std::string(mkdtemp(folder.data())) + "/file";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempFile::~TempFile() {
    std::remove(path.c_str());
    std::remove(path.substr(0, path.rfind('/')).c_str());
}

int TempFile::open_for_reading() const { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int TempFile::open_for_writing() const { return open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); }

pid_t start_into_pipe(const TempFile& input, int out, const TempFile& errors) {
    const int fds[2] = {input.open_for_reading(), errors.open_for_writing()};
    const pid_t pid = start_program(fds[0], out, fds[1]);
    close(fds[0]);
    close(fds[1]);
    close(out);
    return pid;
}

Finished run_script(const char* script, std::string_view input) {
    return run_on_files(input, {"/bin/sh", "-c", script, program()});
}

Finished run_with_input(std::string_view input, const std::vector<std::string>& args) {
    return run_on_files(input, program_with(args));
}

Finished run_with_file_size_limit(std::string_view input, std::size_t limit) {
    return run_on_files(input, program_with({}), limit);
}
