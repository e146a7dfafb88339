// SPDX-License-Identifier: MIT
#include "tests/support/Sandbox.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexel::test {

// Gives a test a throwaway folder tree, points the process environment into it, and adds small
// helpers for whole-file access, a TCP port and the program folder. The constructor has to make
// the root first, because path() builds the folder names and the environment values from it. Code
// that reads HOME or an XDG variable sees the new values only if it looks them up after
// construction.
Sandbox::Sandbox() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array; m_root
    // copies the finished name from it.
    char pattern[] = "/tmp/vexel-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_root = pattern;
    for (const char* dir : {"home", "config", "data", "state", "runtime", "xdgdirs", "xdgdata"}) {
        std::filesystem::create_directories(path(dir));
    }
    // Replaces the mode with 0700, since a runtime folder is expected to be open to its owner
    // alone.
    std::filesystem::permissions(path("runtime"), std::filesystem::perms::owner_all);
    ::setenv("HOME", path("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", path("data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", path("runtime").c_str(), 1);
    ::setenv("XDG_STATE_HOME", path("state").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", path("xdgdirs").c_str(), 1);
    // The machine's own desktop entries (an installed torrent client) would
    // otherwise answer xdg-mime's questions; its file types and icons stay.
    for (const char* shared : {"mime", "icons"}) {
        std::error_code ignored;
        std::filesystem::create_directory_symlink(std::string("/usr/share/") + shared,
                                                  path("xdgdata/") + shared, ignored);
    }
    ::setenv("XDG_DATA_DIRS", path("xdgdata").c_str(), 1);
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    // Links are removed without being followed, so the targets under /usr/share stay. The
    // error_code overload matters because an exception leaving a destructor would end the program.
    std::filesystem::remove_all(m_root, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

int freeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then reads the chosen number back into the same
    // struct, in network byte order.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string binaryDir() {
    return VEXEL_TEST_BINARY_DIR;
}

}  // namespace vexel::test
