#include "dialogue.h"
#include "output.h"
#include "reader.h"
#include "stream.h"

namespace {

// Constant-initialised at namespace scope: zeroed storage that no code sets
// up before main, and 68 KB of buffers kept off the stack.
constinit Output out{.fd = standard_output, .buffer = {}};
constinit Input in{.fd = standard_input, .buffer = {}};

}  // namespace

int main() {
    prepare_standard_streams();
    run_dialogue(in, out);
    give_back_unread(in);
    return 0;
}
