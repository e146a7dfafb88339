// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace vexel::test {

// A real HTTPS server on 127.0.0.1 with a certificate from a test authority
// made for it; every answer is the status and body last set.
class TestHttpsServer {
public:
    // Everything lives under `folder`; running() tells whether it came up.
    explicit TestHttpsServer(const std::string& folder);

    bool running() const { return m_process != nullptr; }
    void answer(int status, const std::string& body);
    // host:port, for "https://" + host + "/all_aria2.txt".
    std::string host() const;
    const std::string& caFile() const { return m_caFile; }

private:
    std::string m_folder;
    std::string m_caFile;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

}  // namespace vexel::test
