// SPDX-License-Identifier: MIT
// Stands in for the outside web front-end: records its process id in the file
// named by VEXEL_FAKE_FRONT_END_MARK and waits to be stopped.
#include <cstdlib>
#include <fstream>

#include <unistd.h>

int main() {
    const char* mark = std::getenv("VEXEL_FAKE_FRONT_END_MARK");
    if (mark != nullptr) {
        std::ofstream(mark, std::ios::app) << ::getpid() << "\n";
    }
    for (int second = 0; second < 60; ++second) {
        ::sleep(1);
    }
    return 0;
}
