// What the program leaves of a file it reads, for whoever reads the same open
// file next: a script's next command, or another reader meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "dialogue_cases.h"
#include "expected.h"
#include "program_runner.h"

namespace {

// Input that the dialogue did not consume stays in the file for the next
// command of a script that reads the same open file.
class TheNextReader : public testing::TestWithParam<RestCase> {};

TEST_P(TheNextReader, OfTheSameFileGetsWhatTheDialogueLeft) {
    const Finished run = run_script("\"$0\" > /dev/null; cat", GetParam().input);
    EXPECT_TRUE(exited_cleanly(run.status)) << run.status;
    EXPECT_TRUE(run.output == GetParam().rest)
        << "the next reader got " << run.output.size() << " bytes of " << GetParam().rest.size();
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Rests, TheNextReader, testing::ValuesIn(rest_cases()),
                         [](const auto& info) { return info.param.name; });

// Another process at the same open file while the program waits to write
// (its output is a full pipe): the dialogue is in the program's one read,
// and the rest of the file is the next reader's.
class AnotherProcessMeanwhile : public testing::Test {
protected:
    void SetUp() override {
        input = "123456\nn\n\n";
        for (int line = 0; line < 2000; ++line) {
            input += "line " + std::to_string(10000 + line) + "\n";
        }
        file = std::make_unique<TempFile>(input);
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        from_program = out[0];
        shared = file->open_for_reading();
        const int errors = err.open_for_writing();
        pid = start_program(shared, out[1], errors);
        close(out[1]);
        close(errors);
        ASSERT_TRUE(waits_to_write(pid)) << "the program never filled the pipe";
    }
    void TearDown() override {
        close(from_program);
        close(shared);
    }
    // Reads the program's output to its end and checks how the program ended.
    std::string output_and_end() {
        std::string output;
        read_until(from_program, output, std::string::npos);
        EXPECT_TRUE(exited_cleanly(wait_for_exit(pid)));
        EXPECT_EQ(read_file(err.path), "");
        return output;
    }

    std::string input;
    std::unique_ptr<TempFile> file;
    TempFile err;
    int shared = -1;
    int from_program = -1;
    pid_t pid = -1;
};

// A reader takes bytes the program has not read: the program must not hand
// back its own unused bytes over them, or the next reader would get bytes
// twice.
TEST_F(AnotherProcessMeanwhile, TakesBytesThatNoLaterReaderGetsAgain) {
    char taken[100];
    const off_t offset = lseek(shared, 0, SEEK_CUR);
    ASSERT_GT(offset, 0) << "the program has not read yet";
    ASSERT_EQ(read(shared, taken, sizeof taken), static_cast<ssize_t>(sizeof taken));
    const std::string expected = prompt + tables(123456) + question + goodbye;
    const std::string output = output_and_end();
    EXPECT_TRUE(output == expected) << output.size() << " bytes";

    std::string after;
    char buffer[4096];
    for (ssize_t got; (got = read(shared, buffer, sizeof buffer)) > 0;) {
        after.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(std::string(taken, sizeof taken), input.substr(static_cast<std::size_t>(offset), sizeof taken));
    EXPECT_TRUE(after == input.substr(static_cast<std::size_t>(offset) + sizeof taken))
        << "the next reader got " << after.size() << " bytes, starting " << after.substr(0, 20);
}

// A process that moves the shared offset back (rewinds the file): the offset
// is no longer where the program's last read left it, so it stays where the
// other process put it.
TEST_F(AnotherProcessMeanwhile, RewindsTheFileAndTheNextReaderStartsThere) {
    ASSERT_GT(lseek(shared, 0, SEEK_CUR), 0) << "the program has not read yet";
    ASSERT_EQ(lseek(shared, 0, SEEK_SET), 0);
    output_and_end();
    EXPECT_EQ(lseek(shared, 0, SEEK_CUR), 0) << "the program moved the offset after another process did";
}

// Another process moves the shared offset right after the program's read,
// before the program could ask where the read left it (strace holds the
// return of each read of the file for a second): to where the unused bytes
// would begin if the
// moved offset were the read's own end. The program knows where its read
// ended, sees that the offset is elsewhere and leaves it there, so that no
// byte it used reaches the next reader again.
TEST(AnotherProcessRightAfterTheRead, MovesTheOffsetAndTheProgramLeavesIt) {
    if (access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "needs /usr/bin/strace";
    }
    const std::string input = "1\nn\n\nrest\n";  // the dialogue uses the first 5 bytes
    const off_t unused = 5;
    TempFile file(input);
    TempFile out;
    TempFile err;
    const int shared = file.open_for_reading();
    const int fds[2] = {out.open_for_writing(), err.open_for_writing()};
    // The leak checker of a sanitizer build cannot run under a tracer.
    const pid_t pid =
        start_program_under({"/usr/bin/strace", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P",
                             file.path, "-e", "trace=read", "-e", "inject=read:delay_exit=1000000"},
                            shared, fds[0], fds[1]);
    close(fds[0]);
    close(fds[1]);
    bool moved = false;
    for (int tries = 0; tries < 5000 && !moved; ++tries) {
        if (lseek(shared, 0, SEEK_CUR) == static_cast<off_t>(input.size())) {
            moved = lseek(shared, unused, SEEK_SET) == unused;
        } else {
            usleep(2000);
        }
    }
    ASSERT_TRUE(moved) << "the program's read never came";
    EXPECT_TRUE(exited_cleanly(wait_for_exit(pid, 20)));
    EXPECT_EQ(read_file(out.path), prompt + tables(1) + question + goodbye);
    EXPECT_EQ(lseek(shared, 0, SEEK_CUR), unused) << "the program moved the offset after another process did";
    EXPECT_EQ(read_file(err.path), "");
    close(shared);
}

}  // namespace
