// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel::test {

// A temporary folder per test with HOME, the XDG folders (also the system-wide
// XDG_CONFIG_DIRS and XDG_DATA_DIRS) and the runtime folder pointed into it, so no test touches the
// real desktop. Removed on destruction.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

private:
    std::string m_root;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeTcpPort();
// The folder with the built programs (vexel, vexel-open).
std::string binaryDir();

}  // namespace vexel::test
