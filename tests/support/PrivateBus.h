// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace vexel::test {

// A private D-Bus daemon for one test, standing in for both the session and
// the system bus, with python-dbusmock templates on it. Nothing reaches the
// machine's real buses. Every process is stopped by PID when the object goes.
class PrivateBus {
public:
    // Starts the daemon under `folder`; address() is empty when it failed.
    explicit PrivateBus(const std::string& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return m_address; }

    // Starts a dbusmock template ("logind", "notification_daemon") and waits
    // until it owns `busName`. Its calls are logged to mockLog(template).
    bool startMock(const std::string& templateName, const std::string& busName);
    std::string mockLog(const std::string& templateName) const;
    // The lines of the template's log that record calls of `method`, once at
    // least `count` arrived within the limit (else what there is).
    std::vector<std::string> waitForCalls(const std::string& templateName,
                                          const std::string& method, std::size_t count,
                                          std::chrono::milliseconds limit) const;

private:
    bool nameOwned(const std::string& busName) const;

    std::string m_folder;
    std::string m_address;
    std::unique_ptr<ChildProcess> m_daemon;
    std::vector<std::unique_ptr<ChildProcess>> m_mocks;
};

}  // namespace vexel::test
