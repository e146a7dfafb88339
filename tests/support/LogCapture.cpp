// SPDX-License-Identifier: MIT
#include "tests/support/LogCapture.h"
#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

#include "base/Logger.h"
#include "tests/support/Sandbox.h"

namespace vexel::test {

namespace {

// The log's folder, made once per test program and removed at its exit.
class LogFolder {
public:
    LogFolder() {
        // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds
        // the real path.
        char pattern[] = "/tmp/vexel-log-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
        Logger::global().init(m_path, "vexel_log", true);
    }
    ~LogFolder() {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string logFolder() {
    // Built on the first call only, so later captures share one folder and one logger set-up.
    static const LogFolder folder;
    return folder.path();
}

}  // namespace

LogCapture::LogCapture()
    : m_path(logFolder() + "/vexel_log.txt"), m_start(readFile(m_path).size()) {}

std::string LogCapture::text() const {
    const std::string all = readFile(m_path);
    // With 100 bytes logged before the capture and 130 now, the last 30 are returned.
    return all.size() > m_start ? all.substr(m_start) : std::string();
}

}  // namespace vexel::test
