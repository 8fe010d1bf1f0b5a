// Starting the built program as a user's shell would, with its standard
// streams on files, pipes or a pseudo-terminal, and watching it from outside.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// Every wait below gives up after `patience_seconds` unless told otherwise:
// the program answers within milliseconds, so a broken one (one that never
// writes, never reads or never ends) fails each test within that bound.
constexpr int patience_seconds = 10;

// Starts the program with the given descriptors as its standard input,
// output and error (-1 leaves that stream closed), writing no file past
// 1 GiB. With `terminal`, the
// program gets a session of its own with standard input as its terminal.
pid_t start_program(int in, int out, int err, const std::vector<std::string>& args = {},
                    bool terminal = false);

// The same, with the program started by `tool` (a tracer such as strace):
// its words come before the program's path.
pid_t start_program_under(const std::vector<std::string>& tool, int in, int out, int err);

// Waits for the child to end and returns its wait status; kills it and
// returns -1 if it is still running after `seconds`.
int wait_for_exit(pid_t pid, int seconds = patience_seconds);

// Kills and reaps every program started and not yet reaped: what runs at
// the end of every test, so that none outlives its test.
void end_every_program();

// True once the child sits in a read of its standard input, that is, waits
// for the user; false if it has ended or does not get there in `seconds`.
bool waits_for_input(pid_t pid, int seconds = patience_seconds);

// True once the child sits in a write to its standard output that waits for
// room, as into a full pipe.
bool waits_to_write(pid_t pid, int seconds = patience_seconds);

// The CPU time the child has used so far, in clock ticks, and whether it is
// asleep (waiting in a system call) right now.
long long cpu_ticks(pid_t pid);
bool asleep(pid_t pid);

// How often the child has been woken so far (its context switches, given
// up or taken from it); -1 once it is gone.
long long wakeups(pid_t pid);

// How many reads and writes the child has made so far; still known once it
// has ended, until it is reaped.
long long finished_reads(pid_t pid);
long long finished_writes(pid_t pid);
long long written_bytes(pid_t pid);

// Waits up to `seconds` for the child to end, leaving it to be reaped by
// wait_for_exit; true if it ended.
bool ended_unreaped(pid_t pid, int seconds = patience_seconds);

// Reads from `fd` until `text` holds `size` bytes, the stream ends or
// `seconds` pass.
void read_until(int fd, std::string& text, std::size_t size, int seconds = patience_seconds);

// Reads what `fd` has ready now, without waiting.
std::string read_ready(int fd);

std::string read_file(const std::string& path);
void write_all(int fd, std::string_view bytes);

// A file in a fresh temporary folder that goes away with the object.
struct TempFile {
    explicit TempFile(std::string_view bytes = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int open_for_reading() const;
    int open_for_writing() const;
    std::string path;
};

// What a run with input from a file left behind.
struct Finished {
    int status;
    std::string output;
    std::string errors;
};

// Starts the program with standard input from `input`, standard output on
// the pipe end `out` (closed here once the program has it) and standard
// error into `errors`.
pid_t start_into_pipe(const TempFile& input, int out, const TempFile& errors);

// Runs the program with standard input from a file holding `input` and
// standard output and error into files.
Finished run_with_input(std::string_view input, const std::vector<std::string>& args = {});

// The same with no file written past `limit` bytes (ulimit -f).
Finished run_with_file_size_limit(std::string_view input, std::size_t limit);

// Runs `sh -c script` with the program's path as $0, standard input from a
// file holding `input`, standard output and error into files.
Finished run_script(const char* script, std::string_view input);
