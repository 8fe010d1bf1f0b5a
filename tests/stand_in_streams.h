// Stand-ins for the standard streams, for the unit tests: files in memory,
// a full disk and one that fills up.
#pragma once

#include <sys/resource.h>

#include <memory>
#include <string>
#include <string_view>

#include "output.h"
#include "reader.h"

// A file in memory holding `bytes`, positioned at its start.
int file_holding(std::string_view bytes);

// An Input over `bytes`; owns its file.
struct InputOf {
    explicit InputOf(std::string_view bytes);
    ~InputOf();
    InputOf(const InputOf&) = delete;
    InputOf& operator=(const InputOf&) = delete;

    // What no read has consumed yet.
    std::string rest();

    Input in;
};

// An Output that collects what is written to it in memory.
struct Capture {
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Flushes and returns everything written so far.
    std::string text();

    std::unique_ptr<Output> out = std::make_unique<Output>();
};

// An Output on /dev/full, which refuses every write as a full disk does.
struct FullDisk {
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    std::unique_ptr<Output> out = std::make_unique<Output>();
};

// A Capture that takes the first `room` bytes and refuses every write after
// them, as a disk that fills up does: the process's file size limit, with
// its signal ignored, for as long as the disk lives.
struct FillingDisk {
    explicit FillingDisk(std::size_t room);
    ~FillingDisk();
    // From now on every write is taken again, as on a disk where room was made.
    void make_room();
    FillingDisk(const FillingDisk&) = delete;
    FillingDisk& operator=(const FillingDisk&) = delete;

    Capture capture;

private:
    rlimit limit_before{};
    void (*signal_before)(int) = nullptr;
};
