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
    // `parameters` is the template's JSON parameters, if any.
    bool startMock(const std::string& templateName, const std::string& busName,
                   const std::string& parameters = {});
    // Starts the file-manager stand-in (tests/support/file_manager_standin.py)
    // and waits until it owns org.freedesktop.FileManager1. Its calls are
    // written to fileManagerLog().
    bool startFileManagerStandIn();
    std::string fileManagerLog() const;
    // Starts `command` with this bus as its session bus and waits until it
    // owns `busName`; its output goes to <folder>/<logName>.out.
    bool startService(const std::vector<std::string>& command, const std::string& busName,
                      const std::string& logName);
    // Has the mock owning `busName` (object `path`) emit a signal, through
    // org.freedesktop.DBus.Mock.EmitSignal; `arguments` in GVariant text,
    // e.g. "[<uint32 1>, <'open-folder'>]".
    bool emitMockSignal(const std::string& busName, const std::string& path,
                        const std::string& interface, const std::string& name,
                        const std::string& signature, const std::string& arguments) const;
    std::string mockLog(const std::string& templateName) const;
    // The lines of the template's log that record calls of `method`, once at
    // least `count` arrived within the limit (else what there is).
    std::vector<std::string> waitForCalls(const std::string& templateName,
                                          const std::string& method, std::size_t count,
                                          std::chrono::milliseconds limit) const;

private:
    bool nameOwned(const std::string& busName) const;
    bool waitForName(const std::string& busName) const;

    std::string m_folder;
    std::string m_address;
    std::unique_ptr<ChildProcess> m_daemon;
    std::vector<std::unique_ptr<ChildProcess>> m_mocks;
};

}  // namespace vexel::test
