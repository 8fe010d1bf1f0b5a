#include <csignal>
#include <cstdio>

#include "dialogue.h"
#include "output.h"
#include "reader.h"

namespace {

// At namespace scope the buffer is plain zeroed storage: nothing runs for it
// before main.
Output out;

}  // namespace

int main() {
#ifdef SIGPIPE
    // A reader that goes away is one more failed write, not the end of the
    // program: the dialogue goes on and the exit status stays 0.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
    // Output keeps its own buffer; the stream beneath it stays in the
    // platform's text mode so that line ends are translated where that is
    // the custom.
    (void)std::setvbuf(stdout, nullptr, _IONBF, 0);

    out.file = stdout;
    Input in{stdin};
    run_dialogue(in, out);
    return 0;
}
