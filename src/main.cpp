#include "dialogue.h"
#include "output.h"
#include "reader.h"
#include "stream.h"

namespace {

// All zero at namespace scope: the 68 KB of buffers are kept off the stack,
// need no code before main, and take no room in the program's file, where
// an object with any byte not zero is stored whole. Standard input's
// descriptor is 0; standard output's is set in main.
constinit Output out{};
constinit Input in{.stream = {.fd = standard_input}, .buffer = {}};

}  // namespace

int main() {
    out.fd = standard_output;
    prepare_standard_streams();
    run_dialogue(in, out);
    give_back_unread(in);
    return 0;
}
