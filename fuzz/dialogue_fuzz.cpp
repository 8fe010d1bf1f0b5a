// Runs the whole dialogue on an input held in memory and checks what it
// wrote and read, beside the sanitizers:
// - it ends, and once input has ended it never reads again;
// - the output begins with the count prompt and ends with the farewell
//   (unless it outgrew the sink, which then acts as a full disk);
// - every table row has the row form and the right value for its index, and
//   both tables of a pass have the same number of rows;
// - at the end it has used no more of its last read than that read brought.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "stream.h"

namespace {

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t consumed = 0;
    int reads_after_end = 0;
    bool ended = false;
};

Source* source;

// Keeps the first 512 KiB, enough to reach the blocks of zero rows; past it
// every write fails, as on a full disk.
struct Sink {
    static constexpr std::size_t capacity = 512 * 1024;
    std::string bytes;
    bool overflowed = false;
};

Sink* sink;

[[noreturn]] void fail(const char* what, std::size_t at) {
    std::fprintf(stderr, "%s at output byte %zu\n", what, at);
    std::abort();
}

// Reads the output as the dialogue must have written it. A sink that
// overflowed may cut it anywhere.
class Transcript {
public:
    Transcript(std::string_view text, bool cut) : text_(text), cut_(cut) {}

    void check() {
        if (!expect(count_prompt)) {
            return;
        }
        for (;;) {
            if (at_farewell()) {
                return;
            }
            if (!expect("\n")) {
                return;
            }
            const long long power_rows = rows([](std::uint32_t v, std::uint32_t) { return v + v; });
            if (power_rows < 0 || !expect("\n")) {
                return;
            }
            const long long factorial_rows =
                rows([](std::uint32_t v, std::uint32_t i) { return v * (i + 1); });
            if (factorial_rows < 0) {
                return;
            }
            if (factorial_rows != power_rows) {
                fail("tables of different length", at_);
            }
            if (!expect(repeat_question)) {
                return;
            }
            if (at_farewell()) {
                return;
            }
            if (!expect(count_prompt)) {
                return;
            }
        }
    }

private:
    // True if the text goes on with `piece`; false if it is cut short there.
    bool expect(std::string_view piece) {
        const std::string_view rest = text_.substr(at_);
        if (rest.substr(0, piece.size()) == piece) {
            at_ += piece.size();
            return true;
        }
        if (cut_ && piece.substr(0, rest.size()) == rest) {
            at_ = text_.size();
            return false;
        }
        fail("unexpected output", at_);
    }

    // True if the text ends with the farewell here, or with a part of it
    // where the sink cut it short.
    bool at_farewell() {
        const std::string_view rest = text_.substr(at_);
        if (rest == farewell || (cut_ && farewell.substr(0, rest.size()) == rest)) {
            at_ = text_.size();
            return true;
        }
        return false;
    }

    // Checks the rows of one table and returns how many there are, or -1
    // where the text is cut short.
    template <typename Next>
    long long rows(Next next) {
        std::uint32_t value = 1;
        char row[64];
        for (long long index = 0;; ++index) {
            if (text_.compare(at_, 1, "\t") != 0) {
                if (cut_ && at_ == text_.size()) {
                    return -1;
                }
                return index;
            }
            const int size = std::snprintf(row, sizeof row, "\tZahl n = %lld : %d\n", index,
                                           static_cast<std::int32_t>(value));
            if (!expect({row, static_cast<std::size_t>(size)})) {
                return -1;
            }
            value = next(value, static_cast<std::uint32_t>(index));
        }
    }

    std::string_view text_;
    bool cut_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Source input{data, size};
    Sink output;
    source = &input;
    sink = &output;

    static auto in = std::make_unique<Input>();
    static auto out = std::make_unique<Output>();
    *in = Input{};
    out->failed = false;
    out->filled = 0;
    run_dialogue(*in, *out);
    give_back_unread(*in);

    if (input.reads_after_end > 0) {
        fail("read again after the end of input", 0);
    }
    if (output.overflowed != out->failed) {
        fail("a failed write went unnoticed", output.bytes.size());
    }
    Transcript(output.bytes, output.overflowed).check();
    return 0;
}

// The program's streams, here in memory: the input is handed out a byte at a
// time, so that every read of the dialogue reaches the source.
std::size_t read_input(InputStream& /*in*/, char* buffer, std::size_t size) {
    if (source->ended) {
        ++source->reads_after_end;
    }
    const std::size_t given = std::min({size, std::size_t{1}, source->size - source->consumed});
    std::memcpy(buffer, source->data + source->consumed, given);
    source->consumed += given;
    source->ended = given == 0;
    return given;
}

void give_back_input(const InputStream& /*in*/, const char* /*buffer*/, std::size_t size, std::size_t used) {
    if (used > size) {
        fail("gave back more than the last read brought", 0);
    }
}

bool write_output(int /*fd*/, const char* data, std::size_t size) {
    const std::size_t taken = std::min(size, Sink::capacity - sink->bytes.size());
    sink->bytes.append(data, taken);
    sink->overflowed = sink->overflowed || taken < size;
    return taken == size;
}
