// yardstick BYTES: writes BYTES bytes to a binary-mode standard output in
// 64 KiB fwrite calls, the plainest fast writer a Windows program has, for
// bench/windows.py to set beside wertetabelle.exe.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    unsigned long long left = std::strtoull(argv[1], nullptr, 10);
    (void)_setmode(_fileno(stdout), _O_BINARY);
    static char block[64 * 1024];
    std::memset(block, '0', sizeof block);
    while (left > 0) {
        const std::size_t size = left < sizeof block ? static_cast<std::size_t>(left) : sizeof block;
        if (std::fwrite(block, 1, size, stdout) != size) {
            return 1;
        }
        left -= size;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
