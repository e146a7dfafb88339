// SPDX-License-Identifier: MIT
#include "tests/support/PrivateBus.h"
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "tests/support/Sandbox.h"

namespace vexel::test {

namespace {

// Runs a private dbus-daemon and puts services on it as child processes. The constructor writes
// the configuration, starts the daemon and polls its output file for the address. The other
// methods hand that address to the programs they start, so startMock() and startService() give up
// at once while it is empty. Both keep the child in m_mocks and then ask the daemon repeatedly
// until the expected name has an owner. Calls that reached a mock are read back from its log file
// by waitForCalls().
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kPollStep = std::chrono::milliseconds(50);

// A session bus that starts no services: with a notification server
// installed, the standard service folders would have the bus start it for a
// test that means to reach none.
std::string writeBusConfig(const std::string& folder) {
    const std::string path = folder + "/bus.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon is given its path.
    std::ofstream(path)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir="
        << folder
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    return path;
}

}  // namespace

PrivateBus::PrivateBus(const std::string& folder) : m_folder(folder) {
    const std::string output = folder + "/dbus-daemon.out";
    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + writeBusConfig(folder),
                                 "--nofork", "--nosyslog", "--print-address=1"},
        output);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // The daemon writes this file from its own process, so it is read afresh on each pass.
        std::istringstream lines(readFile(output));
        for (std::string line; std::getline(lines, line);) {
            // A prefix test: rfind from position 0 can match only at the start of the line. The
            // file also receives the daemon's error output, and such lines are skipped.
            if (line.rfind("unix:", 0) == 0) {
                m_address = line;
                return;
            }
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

PrivateBus::~PrivateBus() {
    // The services stop before the daemon, so none of them loses its bus while still running.
    m_mocks.clear();
    m_daemon.reset();
}

std::string PrivateBus::mockLog(const std::string& templateName) const {
    return m_folder + "/" + templateName + ".log";
}

bool PrivateBus::startMock(const std::string& templateName, const std::string& busName,
                           const std::string& parameters) {
    if (m_address.empty()) {
        return false;
    }
    // Debian's dbusmock imports only under the system interpreter.
    std::vector<std::string> command{"env",
                                     "DBUS_SESSION_BUS_ADDRESS=" + m_address,
                                     "DBUS_SYSTEM_BUS_ADDRESS=" + m_address,
                                     "/usr/bin/python3",
                                     "-m",
                                     "dbusmock",
                                     "--template",
                                     templateName,
                                     "-l",
                                     mockLog(templateName)};
    if (!parameters.empty()) {
        command.insert(command.end(), {"-p", parameters});
    }
    m_mocks.push_back(
        std::make_unique<ChildProcess>(command, m_folder + "/" + templateName + ".out"));
    // A started process is not yet ready; owning the name shows that it can be called. After a
    // timeout the child stays in m_mocks and is stopped with the others.
    return waitForName(busName);
}

std::string PrivateBus::fileManagerLog() const {
    return m_folder + "/file-manager.log";
}

bool PrivateBus::startFileManagerStandIn() {
    return startService(
        {"/usr/bin/python3", std::string(VEXEL_TEST_SUPPORT_DIR) + "/file_manager_standin.py",
         fileManagerLog()},
        "org.freedesktop.FileManager1", "file-manager");
}

bool PrivateBus::startService(const std::vector<std::string>& command, const std::string& busName,
                              const std::string& logName) {
    if (m_address.empty()) {
        return false;
    }
    // env sets the variable and then replaces itself with the command, so the PID held by
    // ChildProcess is that of the service and stop() reaches it directly.
    std::vector<std::string> argv{"env", "DBUS_SESSION_BUS_ADDRESS=" + m_address};
    argv.insert(argv.end(), command.begin(), command.end());
    m_mocks.push_back(std::make_unique<ChildProcess>(argv, m_folder + "/" + logName + ".out"));
    return waitForName(busName);
}

bool PrivateBus::emitMockSignal(const std::string& busName, const std::string& path,
                                const std::string& interface, const std::string& name,
                                const std::string& signature, const std::string& arguments) const {
    ChildProcess call(
        {"gdbus", "call", "--address", m_address, "--dest", busName, "--object-path", path,
         "--method", "org.freedesktop.DBus.Mock.EmitSignal", interface, name, signature, arguments},
        m_folder + "/emit-signal.out");
    // An empty result does not equal 0, so a call that takes longer than five seconds counts as
    // failed, just like a non-zero exit code.
    return call.waitFor(std::chrono::seconds(5)) == 0;
}

bool PrivateBus::waitForName(const std::string& busName) const {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (nameOwned(busName)) {
            return true;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return false;
}

bool PrivateBus::nameOwned(const std::string& busName) const {
    ChildProcess query(
        {"dbus-send", "--bus=" + m_address, "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + busName},
        m_folder + "/name-query.out");
    // The exit code is not needed: a failed query leaves no "boolean true" in the file, and the
    // caller's loop asks again.
    query.waitFor(std::chrono::seconds(5));
    // ChildProcess appends to its log, so the file has to be removed after reading; otherwise an
    // earlier answer would still be found by the next query.
    const std::string answer = readFile(m_folder + "/name-query.out");
    ::unlink((m_folder + "/name-query.out").c_str());
    return answer.find("boolean true") != std::string::npos;
}

std::vector<std::string> PrivateBus::waitForCalls(const std::string& templateName,
                                                  const std::string& method, std::size_t count,
                                                  std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> calls;
    do {
        // Each pass reads the whole log again, so lines kept from the pass before would be counted
        // twice.
        calls.clear();
        std::istringstream lines(readFile(mockLog(templateName)));
        for (std::string line; std::getline(lines, line);) {
            // The spaces make the method match as a whole word: "Notify" does not match a line
            // that only has "NotifyAll".
            if (line.find(" " + method + " ") != std::string::npos) {
                calls.push_back(line);
            }
        }
        // More than `count` lines may be returned, since the log is read to its end before this
        // test.
        if (calls.size() >= count) {
            break;
        }
        std::this_thread::sleep_for(kPollStep);
    } while (std::chrono::steady_clock::now() < deadline);
    return calls;
}

}  // namespace vexel::test
