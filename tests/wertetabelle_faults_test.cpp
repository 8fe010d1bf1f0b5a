// The built program on broken streams and on input that ends anywhere:
// it always ends, with status 0 and nothing on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "expected.h"
#include "program_runner.h"

namespace {

TEST(InputThatEnds, AnywhereInTwoPassesEndsAtOnceWithTheFarewell) {
    const std::string dialogue = "12\nj \n -3 x\nn\n\n";
    for (std::size_t cut = 0; cut <= dialogue.size(); ++cut) {
        const Finished run = run_with_input(dialogue.substr(0, cut));
        ASSERT_NE(run.status, -1) << "still running, cut after " << cut;
        EXPECT_TRUE(exited_cleanly(run.status)) << "cut after " << cut;
        EXPECT_TRUE(run.output.starts_with(prompt)) << "cut after " << cut;
        EXPECT_TRUE(run.output.ends_with(goodbye)) << "cut after " << cut;
        EXPECT_EQ(run.errors, "") << "cut after " << cut;
    }
}

// Standard input that gives nothing: closed, unreadable, a folder, empty.
TEST(BrokenInput, EndsTheDialogueAtTheFirstRead) {
    struct {
        const char* name;
        int (*open_input)();
    } const inputs[] = {
        {"closed", [] { return -1; }},
        {"write-only", [] { return open("/dev/null", O_WRONLY | O_CLOEXEC); }},
        {"a folder", [] { return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }},
        {"/dev/null", [] { return open("/dev/null", O_RDONLY | O_CLOEXEC); }},
    };
    for (const auto& input : inputs) {
        TempFile out;
        TempFile err;
        const int fds[3] = {input.open_input(), out.open_for_writing(), err.open_for_writing()};
        const pid_t pid = start_program(fds[0], fds[1], fds[2]);
        for (int fd : fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
        const int status = wait_for_exit(pid);
        ASSERT_NE(status, -1) << "still running: " << input.name;
        EXPECT_TRUE(exited_cleanly(status)) << input.name;
        EXPECT_EQ(read_file(out.path), prompt + goodbye) << input.name;
        EXPECT_EQ(read_file(err.path), "") << input.name;
    }
}

// A file sealed against writing refuses every write with an error that no
// wait or retry mends.
int sealed_file() {
    const int fd = memfd_create("sealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE);
    return fd;
}

int open_output(const std::string& target) {
    if (target == "closed") {
        return -1;
    }
    return target == "sealed" ? sealed_file() : open(target.c_str(), O_WRONLY | O_CLOEXEC);
}

// Output that cannot be written from the start: the dialogue goes on, quietly,
// to its end.
TEST(BrokenOutput, FullDiskOrClosedOutputStillEndsWithStatusZero) {
    for (const char* target : {"/dev/full", "closed", "sealed"}) {
        for (const char* input : {"1\nn\n", "2147483647\nj\n2147483647\nn\n"}) {
            TempFile in(input);
            TempFile err;
            const int fds[3] = {in.open_for_reading(), open_output(target), err.open_for_writing()};
            const pid_t pid = start_program(fds[0], fds[1], fds[2]);
            for (int fd : fds) {
                close(fd);
            }
            const int status = wait_for_exit(pid);
            ASSERT_NE(status, -1) << "still running: " << target << " " << input;
            EXPECT_TRUE(exited_cleanly(status)) << target << " " << input;
            EXPECT_EQ(read_file(err.path), "") << target;
        }
    }
}

// A file that reaches the size limit (ulimit -f) is a full disk too: the
// bytes up to the limit are kept, and the program ends as usual instead of
// dying of the limit's signal. The limit falls inside a 64 KiB write.
TEST(BrokenOutput, AFileSizeLimitIsAFullDisk) {
    const std::size_t limit = 100000;
    const Finished run = run_with_file_size_limit("100000\nn\n", limit);
    EXPECT_TRUE(exited_cleanly(run.status)) << "wait status " << run.status;
    ASSERT_EQ(run.output.size(), limit);
    EXPECT_TRUE(run.output == (prompt + tables(100000)).substr(0, limit));
    EXPECT_EQ(run.errors, "");
}

// A reader that takes `keep` bytes and goes away, early or late in the
// dialogue: in the prompt, in the first rows, deep in a large table.
TEST(BrokenOutput, AReaderThatGoesAwayAtAnyPointEndsNothing) {
    for (std::size_t keep : {1UL, 66UL, 67UL, 100UL, 5000UL, 300000UL, 3000000UL}) {
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        TempFile in("2147483647\nj\n40\nj\n2147483647\nn\n\n");
        TempFile err;
        const pid_t pid = start_into_pipe(in, out[1], err);
        std::string first;
        read_until(out[0], first, keep);
        close(out[0]);
        EXPECT_GE(first.size(), keep);
        EXPECT_EQ(first.substr(0, std::min(keep, prompt.size())), prompt.substr(0, keep));
        const int status = wait_for_exit(pid);
        ASSERT_NE(status, -1) << "still running, reader kept " << keep;
        EXPECT_TRUE(exited_cleanly(status)) << "reader kept " << keep;
        EXPECT_EQ(read_file(err.path), "") << "reader kept " << keep;
    }
}

// Tables that nobody can see are not computed: a thousand passes of the
// largest count end as soon as the reader has gone, where computing them
// would take many minutes.
TEST(BrokenOutput, NoTableWorkGoesOnOnceTheReaderHasGone) {
    std::string input;
    for (int pass = 0; pass < 1000; ++pass) {
        input += "2147483647\nj\n";
    }
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    TempFile in(input);
    TempFile err;
    const pid_t pid = start_into_pipe(in, out[1], err);
    std::string first;
    read_until(out[0], first, 1000000);
    close(out[0]);
    EXPECT_TRUE(exited_cleanly(wait_for_exit(pid))) << "still at work after the reader went away";
    EXPECT_EQ(read_file(err.path), "");
}

// Nor do the rows of the pass in which the output fails: once the reader has
// gone, the largest count's two thousand million zero rows take no work.
// The program's CPU time, read once it has ended, tells.
TEST(BrokenOutput, NoTableWorkGoesOnInThePassWhereTheOutputFails) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    TempFile in("2147483647\nn\n\n");
    TempFile err;
    const pid_t pid = start_into_pipe(in, out[1], err);
    std::string first;
    read_until(out[0], first, 100);
    close(out[0]);
    ASSERT_TRUE(ended_unreaped(pid)) << "still at work after the reader went away";
    // 0.2 s, where the rows that nobody sees would take several times that.
    EXPECT_LE(cpu_ticks(pid), 20) << "clock ticks of CPU time";
    EXPECT_TRUE(exited_cleanly(wait_for_exit(pid)));
    EXPECT_EQ(read_file(err.path), "");
}

// Output that fails from the first byte still leaves the dialogue to run its
// course: the program reads on and waits at the end, as it would otherwise.
TEST(BrokenOutput, TheFinalWaitStillWaits) {
    for (const char* target : {"/dev/full", "closed", "sealed"}) {
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        TempFile err;
        const int out = open_output(target);
        const int errors = err.open_for_writing();
        const pid_t pid = start_program(in[0], out, errors);
        close(in[0]);
        if (out >= 0) {
            close(out);
        }
        close(errors);
        write_all(in[1], "2147483647\nj\n5\nn\n");
        // Everything up to the final wait is read; the program waits for the last byte.
        ASSERT_TRUE(waits_for_input(pid)) << target;
        write_all(in[1], "\n");
        EXPECT_TRUE(exited_cleanly(wait_for_exit(pid))) << target;
        close(in[1]);
        EXPECT_EQ(read_file(err.path), "") << target;
    }
}

TEST(BrokenOutput, AReaderThatGoesAwayAtTheFinalWaitEndsNothing) {
    int in[2];
    int out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    TempFile err;
    const int errors = err.open_for_writing();
    const pid_t pid = start_program(in[0], out[1], errors);
    close(in[0]);
    close(out[1]);
    close(errors);
    write_all(in[1], "1\nn\n");
    std::string output;
    while (!output.ends_with(goodbye) && output.size() < 1000) {
        const std::size_t before = output.size();
        read_until(out[0], output, before + 1);
        if (output.size() == before) {
            break;
        }
    }
    EXPECT_TRUE(output.ends_with(goodbye));
    close(out[0]);
    ASSERT_TRUE(waits_for_input(pid));
    write_all(in[1], "x");
    EXPECT_TRUE(exited_cleanly(wait_for_exit(pid)));
    close(in[1]);
    EXPECT_EQ(read_file(err.path), "");
}

}  // namespace
