#include "dialogue.h"
#include "output.h"
#include "reader.h"
#include "stream.h"

namespace {

// At namespace scope the buffers are plain zeroed storage: nothing runs for
// them before main.
Output out;
Input in;

}  // namespace

int main() {
    prepare_standard_streams();
    out.fd = standard_output;
    in.fd = standard_input;
    run_dialogue(in, out);
    give_back_unread(in);
    return 0;
}
