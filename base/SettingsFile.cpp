// SPDX-License-Identifier: MIT
#include "base/SettingsFile.h"
#include <climits>
#include <optional>
#include <sstream>
#include <vector>

#include <strings.h>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "base/TextTrim.h"

namespace vexel {

namespace {

// Reads and writes single keys in one section of an INI-style file. Nothing is cached: each call
// loads the file again through readLines, and reading and writing share sectionName and keyName,
// so they agree on what a section or key is. writeText changes the list of lines and replaces the
// file as a whole, which keeps comments and other sections. A missing file counts as having no
// lines, so reads give the fallback and a write starts a new file.
std::string trim(const std::string& text) {
    return std::string(trimmedOf(text, " \t\r"));
}

bool sameName(const std::string& a, const std::string& b) {
    // Letter case is ignored, for section names and keys alike.
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::optional<std::string> sectionName(const std::string& line) {
    const std::string text = trim(line);
    if (text.size() < 2 || text.front() != '[') {
        return std::nullopt;
    }
    const auto close = text.find(']');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Blanks inside the brackets and text after them are dropped: "[ A ] x" gives "A".
    return trim(text.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for other lines.
std::optional<std::string> keyName(const std::string& line) {
    const auto equals = line.find('=');
    // The test for "=" must come first: it ensures that the trimmed text is not empty, so front()
    // is valid.
    if (equals == std::string::npos || trim(line).front() == ';') {
        return std::nullopt;
    }
    return trim(line.substr(0, equals));
}

std::vector<std::string> readLines(const std::string& path) {
    std::istringstream in(readRegularFile(path).value_or(std::string()));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> findValue(const std::string& path, const std::string& key) {
    bool inSection = false;
    for (const auto& line : readLines(path)) {
        if (auto section = sectionName(line)) {
            // A section that appears twice is searched in both places, and the first matching key
            // wins.
            inSection = sameName(*section, SettingsFile::kSection);
            continue;
        }
        if (!inSection) {
            continue;
        }
        auto name = keyName(line);
        if (name && sameName(*name, key)) {
            std::string value = trim(line.substr(line.find('=') + 1));
            // The size check keeps a lone quote from counting as both ends. Trimming came before,
            // so blanks inside the quotes survive.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

int parseProfileInt(const std::string& value) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < value.size() && (value[pos] == '-' || value[pos] == '+')) {
        negative = value[pos] == '-';
        ++pos;
    }
    long long result = 0;
    // Stops at the first character that is no digit: "12px" gives 12 and "abc" gives 0.
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
        result = result * 10 + (value[pos] - '0');
        // Capping after each digit keeps the next multiplication within long long, however many
        // digits follow. A huge negative number ends at -INT_MAX.
        if (result > INT_MAX) {
            result = INT_MAX;
        }
    }
    return static_cast<int>(negative ? -result : result);
}

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {}

int SettingsFile::readInt(const std::string& key, int fallback) const {
    const auto value = findValue(m_path, key);
    // The fallback is for a missing key only; a key with an empty or non-numeric value gives 0.
    return value ? parseProfileInt(*value) : fallback;
}

std::string SettingsFile::readText(const std::string& key, const std::string& fallback) const {
    const auto value = findValue(m_path, key);
    return value ? *value : fallback;
}

bool SettingsFile::writeText(const std::string& key, const std::string& value) const {
    std::vector<std::string> lines = readLines(m_path);
    const std::string entry = key + "=" + value;
    bool inSection = false;
    // The index where a new entry would go; it stays empty while the section has not been found.
    std::optional<std::size_t> sectionEnd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto section = sectionName(lines[i])) {
            inSection = sameName(*section, kSection);
            if (inSection) {
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        auto name = keyName(lines[i]);
        if (name && sameName(*name, key)) {
            // Replaces the whole line of the first match, the same one findValue would return, so
            // old quotes and spacing go with it.
            lines[i] = entry;
            return writeFileAtomically(m_path, lines);
        }
        // Blank lines don't move the insert position. With "[S]", "a=1", "" and "[T]", where S is
        // the section, a new key goes to index 2, above the blank line.
        if (!trim(lines[i]).empty()) {
            sectionEnd = i + 1;
        }
    }
    if (sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
    } else {
        lines.push_back(std::string("[") + kSection + "]");
        lines.push_back(entry);
    }
    return writeFileAtomically(m_path, lines);
}

bool SettingsFile::writeInt(const std::string& key, int value) const {
    return writeText(key, std::to_string(value));
}

}  // namespace vexel
