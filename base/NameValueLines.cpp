// SPDX-License-Identifier: MIT
#include "base/NameValueLines.h"
#include <fstream>

#include "base/TextTrim.h"

namespace vexel {

bool readNameValueLines(const std::string& path,
                        const std::function<void(std::string name, std::string value)>& onLine) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Files written on Windows end their lines with CR LF; the CR is no part of the value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto equal = line.find('=');
        if (equal == std::string::npos) {
            continue;
        }
        onLine(line.substr(0, equal), line.substr(equal + 1));
    }
    return true;
}

std::string trimSpaces(const std::string& text) {
    return std::string(trimmedOf(text, " "));
}

}  // namespace vexel
