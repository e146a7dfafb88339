// SPDX-License-Identifier: MIT
#include "base/NameValueLines.h"
#include <algorithm>

#include "base/RegularFile.h"
#include "base/TextTrim.h"

namespace vexel {

// Splits text into name and value pairs and hands them to a callback in the order of the lines.
// The file variant just loads the text and passes it to the parser. Repeated names are all
// reported, so the callback decides which one counts, and it must trim blanks itself if they
// matter.
bool readNameValueLines(const std::string& path,
                        const std::function<void(std::string name, std::string value)>& onLine) {
    const std::optional<std::string> text = readRegularFile(path);
    if (!text) {
        return false;
    }
    parseNameValueLines(*text, onLine);
    return true;
}

void parseNameValueLines(const std::string& text,
                         const std::function<void(std::string name, std::string value)>& onLine) {
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a line feed ends at the text's end; start then passes the size and
        // the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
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
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c", and "=x" gives an empty name.
        onLine(line.substr(0, equal), line.substr(equal + 1));
    }
}

std::string trimSpaces(const std::string& text) {
    return std::string(trimmedOf(text, " "));
}

}  // namespace vexel
