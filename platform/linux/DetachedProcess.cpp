// SPDX-License-Identifier: MIT
#include "platform/DetachedProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexel {

bool startDetached(const std::string& path, const std::vector<std::string>& arguments) {
    // Everything the children need is prepared before fork: after it only
    // async-signal-safe calls are allowed in a threaded program.
    std::vector<std::string> texts{path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (middle == 0) {
        // The middle child ends at once, so the program is adopted by init.
        ::close(ready[0]);
        const char failed = 1;
        const pid_t program = ::fork();
        if (program == 0) {
            ::setsid();
            ::execv(argv[0], argv.data());
        }
        if (program <= 0) {
            [[maybe_unused]] const auto written = ::write(ready[1], &failed, 1);
        }
        ::_exit(program == 0 ? 127 : 0);
    }
    ::close(ready[1]);
    int status = 0;
    ::waitpid(middle, &status, 0);
    // The pipe closes on a successful exec and carries a byte when it failed.
    char failed = 0;
    const ssize_t got = ::read(ready[0], &failed, 1);
    ::close(ready[0]);
    return got == 0;
}

}  // namespace vexel
