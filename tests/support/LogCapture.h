// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel::test {

// The process-wide log, switched on once per test program in a private
// folder; text() is what was logged since this capture began.
class LogCapture {
public:
    LogCapture();
    std::string text() const;

private:
    std::string m_path;
    std::size_t m_start = 0;
};

}  // namespace vexel::test
