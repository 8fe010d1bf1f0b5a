// startup RUNS INPUT PROGRAM...: starts PROGRAM RUNS times, one after the
// other, with standard input from the file INPUT and standard output to
// /dev/null, and prints the mean wall time of one run in microseconds.
// Starting with posix_spawn keeps the measuring cost far below a shell's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup RUNS INPUT PROGRAM [ARGS...]\n");
        return 2;
    }
    const long runs = std::strtol(argv[1], nullptr, 10);
    const int null = open("/dev/null", O_WRONLY);
    const auto start = std::chrono::steady_clock::now();
    for (long run = 0; run < runs; ++run) {
        const int input = open(argv[2], O_RDONLY);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input, 0);
        posix_spawn_file_actions_adddup2(&actions, null, 1);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[3], &actions, nullptr, argv + 3, environ) != 0) {
            std::perror(argv[3]);
            return 1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        close(input);
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count() / static_cast<double>(runs));
    return 0;
}
