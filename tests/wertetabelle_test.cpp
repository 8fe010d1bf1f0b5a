// The built program, run as a user or a script would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogue_cases.h"
#include "expected.h"
#include "program_runner.h"

namespace {

class InputFromAFile : public testing::TestWithParam<DialogueCase> {};

TEST_P(InputFromAFile, WritesExactlyTheseBytesAndEndsWithStatusZero) {
    const Finished run = run_with_input(GetParam().input);
    EXPECT_TRUE(exited_cleanly(run.status)) << run.status;
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Dialogues, InputFromAFile, testing::ValuesIn(dialogue_cases()),
                         [](const auto& info) { return info.param.name; });

// One pass spelled out byte by byte, apart from expected.h, which every
// other case takes its bytes from.
TEST(InputFromAFile, OnePassSpelledOut) {
    const Finished run = run_with_input("1\nn\n\n");
    EXPECT_TRUE(exited_cleanly(run.status)) << run.status;
    EXPECT_EQ(run.output,
              "\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t"
              "\n\tZahl n = 0 : 1\n\tZahl n = 1 : 2\n\n\tZahl n = 0 : 1\n\tZahl n = 1 : 1\n"
              "\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...");
    EXPECT_EQ(run.errors, "");
}

TEST(Arguments, AreIgnored) {
    const Finished plain = run_with_input("2\nn\n");
    const Finished with_args = run_with_input("2\nn\n", {"--help", "7", "-"});
    EXPECT_TRUE(exited_cleanly(with_args.status));
    EXPECT_EQ(with_args.output, plain.output);
    EXPECT_EQ(with_args.errors, "");
}

// The two ways a stream can be handed over: blocking, as usual, or with
// O_NONBLOCK set on its file description by whoever shares it.
std::string mode_name(const testing::TestParamInfo<bool>& info) {
    return info.param ? "NonBlocking" : "Blocking";
}

void set_nonblocking(int fd) { ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0); }

// Standard input on a pipe that the test keeps open, standard output on a
// pipe the test reads: what the user of a pipeline sees, step by step.
class HeldOpenPipe : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        int in[2];
        int out[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        if (GetParam()) {
            set_nonblocking(in[0]);
        }
        const int err = errors.open_for_writing();
        pid = start_program(in[0], out[1], err);
        shared_input = in[0];
        close(out[1]);
        close(err);
        to_program = in[1];
        from_program = out[0];
    }
    void TearDown() override {
        // The program shares the pipe's file description with this test and
        // leaves its O_NONBLOCK flag as it found it.
        EXPECT_EQ((fcntl(shared_input, F_GETFL) & O_NONBLOCK) != 0, GetParam());
        close(shared_input);
        close(to_program);
        close(from_program);
        if (pid > 0) {
            wait_for_exit(pid, 5);
        }
    }
    // Reads what the program writes until it holds as many bytes as
    // `expected`, then waits until the program waits for input, and returns
    // all it wrote up to then.
    std::string written_before_waiting(const std::string& expected) {
        std::string output;
        read_until(from_program, output, expected.size());
        return waits_for_input(pid) ? output + read_ready(from_program)
                                    : output + " (and the program does not wait)";
    }
    int exit_status() {
        const int status = wait_for_exit(pid);
        pid = -1;
        return status;
    }

    TempFile errors;
    pid_t pid = -1;
    int shared_input = -1;
    int to_program = -1;
    int from_program = -1;
};

TEST_P(HeldOpenPipe, EveryTextIsOutBeforeTheProgramWaits) {
    ASSERT_EQ(written_before_waiting(prompt), prompt);
    // Empty lines are skipped without a word: nothing comes before the tables.
    write_all(to_program, "\n  \n\n");
    ASSERT_EQ(written_before_waiting(""), "");
    // A count that comes in two pieces is one count.
    write_all(to_program, "3");
    ASSERT_EQ(written_before_waiting(""), "");
    write_all(to_program, "4\n");
    ASSERT_EQ(written_before_waiting(tables(34) + question), tables(34) + question);
    write_all(to_program, "j\n");
    ASSERT_EQ(written_before_waiting(prompt), prompt);
    write_all(to_program, "2\n");
    ASSERT_EQ(written_before_waiting(tables(2) + question), tables(2) + question);
    write_all(to_program, "\n");
    write_all(to_program, "j\n");
    ASSERT_EQ(written_before_waiting(prompt), prompt);
    write_all(to_program, "1\n");
    ASSERT_EQ(written_before_waiting(tables(1) + question), tables(1) + question);
    write_all(to_program, "n\n");
    ASSERT_EQ(written_before_waiting(goodbye), goodbye) << "the final wait did not wait";
    write_all(to_program, "x");
    EXPECT_TRUE(exited_cleanly(exit_status()));
    EXPECT_EQ(read_ready(from_program), "");
    EXPECT_EQ(read_file(errors.path), "");
}

// The reply's line end may come later than the reply (a pipe delivers what
// it has): the farewell must be out before the program waits for it, and
// after it comes the program still waits once more.
TEST_P(HeldOpenPipe, TheFarewellIsOutBeforeTheLineEndAfterTheReply) {
    write_all(to_program, "1\nn");
    const std::string expected = prompt + tables(1) + question + goodbye;
    std::string output;
    read_until(from_program, output, expected.size());
    ASSERT_EQ(output, expected) << "the farewell was not out while the program waited";
    ASSERT_TRUE(waits_for_input(pid));
    const long long reads = finished_reads(pid);
    write_all(to_program, "\n");
    // Only once that read has returned does a wait mean the next one.
    for (int i = 0; i < 5000 && finished_reads(pid) == reads; ++i) {
        usleep(1000);
    }
    EXPECT_TRUE(waits_for_input(pid)) << "the final wait did not wait";
    write_all(to_program, "\n");
    EXPECT_TRUE(exited_cleanly(exit_status()));
    EXPECT_EQ(read_ready(from_program), "");
    EXPECT_EQ(read_file(errors.path), "");
}

TEST_P(HeldOpenPipe, AReplyLineWithMoreCharactersEndsWithoutWaiting) {
    write_all(to_program, "1\nnein\n");
    EXPECT_TRUE(exited_cleanly(exit_status()));
    const std::string expected = prompt + tables(1) + question + goodbye;
    std::string output;
    read_until(from_program, output, expected.size() + 1);
    EXPECT_EQ(output, expected);
}

TEST_P(HeldOpenPipe, ClosingInputEndsTheProgramAtAnyRead) {
    write_all(to_program, "3\nj\n");
    const std::string two_prompts = prompt + tables(3) + question + prompt;
    ASSERT_EQ(written_before_waiting(two_prompts), two_prompts);
    close(to_program);
    to_program = -1;
    EXPECT_TRUE(exited_cleanly(exit_status()));
    EXPECT_EQ(read_ready(from_program), goodbye);
}

INSTANTIATE_TEST_SUITE_P(, HeldOpenPipe, testing::Bool(), mode_name);

// Standard output a non-blocking pipe whose reader comes late and reads in
// small bites at first: the pipe is full most of the time, and every byte
// must still arrive, in the blocks of zero rows too.
TEST(NonBlockingOutput, ALateSlowReaderGetsEveryByte) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    set_nonblocking(out[1]);
    const int shared_output = dup(out[1]);
    TempFile in("123456\nn\n");
    TempFile err;
    const pid_t pid = start_into_pipe(in, out[1], err);
    // Once the pipe is full the program must sleep until the reader makes
    // room, not try again and again.
    ASSERT_TRUE(waits_to_write(pid)) << "the program never filled the pipe";
    const long long ticks = cpu_ticks(pid);
    usleep(300000);
    EXPECT_TRUE(asleep(pid)) << "the program does not sleep while the pipe is full";
    EXPECT_LE(cpu_ticks(pid) - ticks, 5) << "the program burns CPU while the pipe is full";
    // Small bites, each bounded in time: this test keeps a copy of the
    // pipe's write end, so the end of the program is no end of the pipe.
    std::string output;
    char bite[1000];
    for (int i = 0; i < 100; ++i) {
        usleep(1000);
        pollfd ready{out[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 20000), 1) << "the program wrote only " << output.size() << " bytes";
        const ssize_t got = read(out[0], bite, sizeof bite);
        ASSERT_GT(got, 0);
        output.append(bite, static_cast<std::size_t>(got));
    }
    const std::string expected = prompt + tables(123456) + question + goodbye;
    read_until(out[0], output, expected.size());
    EXPECT_TRUE(exited_cleanly(wait_for_exit(pid)));
    EXPECT_NE(fcntl(shared_output, F_GETFL) & O_NONBLOCK, 0) << "the program cleared O_NONBLOCK";
    close(shared_output);
    read_until(out[0], output, expected.size() + 1);
    close(out[0]);
    ASSERT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
    EXPECT_EQ(read_file(err.path), "");
}

// A pipe takes its bytes fastest when each write fills its buffer: the
// tables go out in whole 64 KiB writes, and only a few writes (the texts
// before each wait, a row that would not fit) are shorter. 438 MB, so that
// a buffer even a little smaller takes a hundred writes more.
TEST(Output, GoesOutInWhole64KiBWrites) {
    TempFile in("10000000\nn\n");
    TempFile err;
    const int fds[3] = {in.open_for_reading(), open("/dev/null", O_WRONLY | O_CLOEXEC),
                        err.open_for_writing()};
    const pid_t pid = start_program(fds[0], fds[1], fds[2]);
    for (int fd : fds) {
        close(fd);
    }
    ASSERT_TRUE(ended_unreaped(pid));
    const long long writes = finished_writes(pid);
    const long long bytes = written_bytes(pid);
    EXPECT_TRUE(exited_cleanly(wait_for_exit(pid)));
    EXPECT_EQ(bytes, 437778337) << "not every byte was written";
    EXPECT_GE(writes, bytes / 65536);
    EXPECT_LE(writes, bytes / 65536 + 5) << bytes << " bytes";
}

// On a pseudo-terminal, as at a console: the terminal echoes what is typed
// and turns each line feed the program writes into CR LF. Non-blocking, the
// terminal's file description was left so by an earlier program.
class Terminal : public testing::TestWithParam<bool> {
protected:
    void start() {
        int terminal = -1;
        ASSERT_EQ(openpty(&console, &terminal, nullptr, nullptr, nullptr), 0);
        if (GetParam()) {
            set_nonblocking(terminal);
        }
        const int err = errors.open_for_writing();
        pid = start_program(terminal, terminal, err, {}, true);
        close(terminal);
        close(err);
    }
    void stop() {
        if (pid > 0) {
            wait_for_exit(pid, 5);
            pid = -1;
        }
        if (console >= 0) {
            close(console);
            console = -1;
        }
    }
    void TearDown() override { stop(); }
    static std::string on_screen(const std::string& text) {
        std::string screen;
        for (char c : text) {
            screen += c == '\n' ? "\r\n" : std::string(1, c);
        }
        return screen;
    }
    // Reads until the screen shows `expected` more bytes, and returns them.
    std::string screen_shows(const std::string& expected) {
        std::string text;
        read_until(console, text, expected.size());
        return text;
    }
    void type(std::string_view keys) { write_all(console, keys); }
    TempFile errors;
    int console = -1;
    pid_t pid = -1;
};

// What is typed at each step and what the screen then shows (the terminal's
// echo included); then the key that ends the run and what comes after it.
struct TerminalStep {
    std::string keys;
    std::string screen;
};

struct TerminalCase {
    const char* name;
    std::vector<TerminalStep> steps;
    std::string last_key;
    std::string last_screen;
};

const TerminalCase terminal_cases[] = {
    {"CtrlDAtThePrompt", {{"", prompt}}, "\x04", goodbye},
    {"CtrlDAtTheQuestion", {{"", prompt}, {"2\n", "2\n" + tables(2) + question}}, "\x04", goodbye},
    {"CtrlDAtTheFinalWait",
     {{"", prompt}, {"1\n", "1\n" + tables(1) + question}, {"n\n", "n\n" + goodbye}},
     "\x04",
     ""},
    {"AnEmptyLineAtTheFinalWait",
     {{"", prompt}, {"0\n", "0\n" + tables(0) + question}, {"N\n", "N\n" + goodbye}},
     "\n",
     ""},
};

TEST_P(Terminal, ShowsEachTextBeforeItWaitsAndEndsAtTheLastKey) {
    for (const TerminalCase& c : terminal_cases) {
        SCOPED_TRACE(c.name);
        start();
        for (const TerminalStep& step : c.steps) {
            type(step.keys);
            ASSERT_EQ(screen_shows(on_screen(step.screen)), on_screen(step.screen));
        }
        ASSERT_TRUE(waits_for_input(pid)) << "the program did not wait";
        type(c.last_key);
        EXPECT_EQ(screen_shows(on_screen(c.last_screen)), on_screen(c.last_screen));
        EXPECT_TRUE(exited_cleanly(wait_for_exit(pid)));
        pid = -1;
        EXPECT_EQ(read_file(errors.path), "");
        stop();
    }
}

INSTANTIATE_TEST_SUITE_P(, Terminal, testing::Bool(), mode_name);

// A program that waits for input that has not come, or for a reader that
// does not read, sleeps in the kernel until the stream is ready: over an
// idle second it is woken a few times at most, where a wait that looked
// again every millisecond would be woken a thousand times.
struct IdleCase {
    const char* name;
    bool nonblocking;
    bool terminal;  // else a pipe
    bool output;    // waits to write, else to read
};

std::string idle_name(const testing::TestParamInfo<IdleCase>& info) { return info.param.name; }
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class IdleWait : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleWait, SleepsUntilTheStreamIsReady) {
    const IdleCase& c = GetParam();
    int input = -1;
    int output = -1;
    int keep[2] = {-1, -1};  // the test's ends, kept open and idle
    TempFile counts(c.output ? "3000000\nn\n" : "");
    if (c.terminal) {
        ASSERT_EQ(openpty(&keep[0], &input, nullptr, nullptr, nullptr), 0);
        output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    } else if (c.output) {
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        input = counts.open_for_reading();
        output = out[1];
        keep[0] = out[0];
    } else {
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        input = in[0];
        keep[0] = in[1];
        output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    if (c.nonblocking) {
        set_nonblocking(c.output ? output : input);
    }
    TempFile errors;
    const int err = errors.open_for_writing();
    const pid_t pid = start_program(input, output, err, {}, c.terminal);
    close(input);
    close(output);
    close(err);
    ASSERT_TRUE(c.output ? waits_to_write(pid) : waits_for_input(pid)) << "the program did not wait";
    const long long before = wakeups(pid);
    usleep(1000000);
    const long long woken = wakeups(pid) - before;
    EXPECT_TRUE(asleep(pid));
    EXPECT_GE(before, 0);
    EXPECT_LE(woken, 5) << "woken " << woken << " times in an idle second";
    kill(pid, SIGKILL);
    wait_for_exit(pid);
    close(keep[0]);
}

INSTANTIATE_TEST_SUITE_P(, IdleWait,
                         testing::Values(IdleCase{"InputFromAPipe", false, false, false},
                                         IdleCase{"InputFromANonBlockingPipe", true, false, false},
                                         IdleCase{"InputFromATerminal", false, true, false},
                                         IdleCase{"InputFromANonBlockingTerminal", true, true, false},
                                         IdleCase{"OutputToAFullPipe", false, false, true},
                                         IdleCase{"OutputToAFullNonBlockingPipe", true, false, true}),
                         idle_name);

}  // namespace

// What the tests start ends with them: a test that returns before its wait
// (an assertion that failed) leaves a program waiting for input, and the
// end of the test ends it; a test process that is killed takes its
// programs with it.
TEST(EveryProgramStarted, EndsWithItsTest) {
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const pid_t left = start_program(in[0], -1, -1);
    close(in[0]);
    ASSERT_TRUE(waits_for_input(left));
    end_every_program();
    EXPECT_EQ(waitpid(left, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    close(in[1]);
}

TEST(EveryProgramStarted, EndsWithATestThatIsKilled) {
    int in[2];
    int told[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    // A stand-in for the test process: it starts the program and is killed.
    const pid_t test = fork();
    if (test == 0) {
        const pid_t program = start_program(in[0], -1, -1);
        (void)!write(told[1], &program, sizeof program);
        pause();
        _exit(0);
    }
    close(in[0]);
    close(told[1]);
    pid_t program = 0;
    ASSERT_EQ(read(told[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    close(told[0]);
    kill(test, SIGKILL);
    EXPECT_EQ(wait_for_exit(test), SIGKILL);
    // Its program is gone, or a zombie for the system to reap.
    const auto ended = [program] {
        std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
        std::string fields;
        std::getline(stat, fields);
        const auto state = fields.rfind(") ");
        return !stat || (state != std::string::npos && fields[state + 2] == 'Z');
    };
    for (int wait = 0; wait < 1000 && !ended(); ++wait) {
        usleep(10000);
    }
    EXPECT_TRUE(ended()) << program;
    close(in[1]);
}
