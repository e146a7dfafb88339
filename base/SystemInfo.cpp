// SPDX-License-Identifier: MIT
#include "base/SystemInfo.h"
#include <sstream>
#include <string_view>

#include <sys/utsname.h>

#include "base/Logger.h"
#include "base/RegularFile.h"
#include "base/Version.h"

namespace vexel {

namespace {

// Names the system from an os-release file and logs it beside the program's version.
// logProgramInformation asks systemName first, so an unreadable file ends it before any line is
// written; a readable file without a name gives an empty string, which still counts as success.
// The two logged sizes differ in source: the kernel's machine and this build's pointers.
std::string unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

std::optional<std::string> systemName(const std::string& osReleasePath) {
    const std::optional<std::string> text = readRegularFile(osReleasePath);
    if (!text) {
        return std::nullopt;
    }
    std::istringstream in(*text);
    std::string line;
    std::string name;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            return unquote(line.substr(12));
        }
        // Kept rather than returned, since a PRETTY_NAME further down still wins.
        if (line.rfind("NAME=", 0) == 0) {
            name = unquote(line.substr(5));
        }
    }
    return name;
}

int systemWordSize() {
    utsname info{};
    if (::uname(&info) != 0) {
        // Without a kernel answer, the pointer width of this process stands in.
        return static_cast<int>(sizeof(void*) * 8);
    }
    const std::string_view machine = info.machine;
    // "x86_64" and "aarch64" give 64, "i686" gives 32.
    return machine.find("64") != std::string_view::npos ? 64 : 32;
}

bool logProgramInformation(const std::string& osReleasePath) {
    const auto name = systemName(osReleasePath);
    if (!name) {
        return false;
    }
    logLine("OS information:" + *name + "  " + std::to_string(systemWordSize()) + "bit");
    logLine("Program Information: " + std::string(kVersion) + " " +
            std::to_string(sizeof(void*) * 8) + "bit");
    return true;
}

}  // namespace vexel
