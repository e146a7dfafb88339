// SPDX-License-Identifier: MIT
#include "app/engine/ConfStore.h"
#include <fstream>

#include "app/AtomicFile.h"

namespace vexel {

namespace {

// Keeps the engine's options as name and value pairs, read from and written to a text file with
// one "name=value" per line. Load() trims and filters lines, Set() refuses names and values that
// would break that format, and Save() writes the pairs back. Only the pairs are held, so comments
// and malformed lines do not survive a load and save.
std::string trimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool breaksLine(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

// Adds to what the store already holds without clearing it. Returns false only when the file
// cannot be opened; unusable lines are skipped.
bool ConfStore::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // The file is written with CR LF line ends; the CR is not part of the value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Splits at the first '=', so "header = a=b" gives the name "header" and the value "a=b".
        const auto equal = line.find('=');
        if (equal == std::string::npos) {
            continue;
        }
        std::string name = trimSpaces(line.substr(0, equal));
        std::string value = trimSpaces(line.substr(equal + 1));
        if (name.empty() || value.empty()) {
            continue;
        }
        // The first occurrence of a name wins.
        m_options.emplace(std::move(name), std::move(value));
    }
    return true;
}

int ConfStore::Save(const std::string& path) const {
    std::string content;
    for (const auto& [name, value] : m_options) {
        // The option stays in the store and is only left out of the file.
        if (name == "log" && !m_developerMode) {
            continue;
        }
        content += name;
        content += '=';
        content += value;
        content += "\r\n";
    }
    return writeFileAtomically(path, content) ? 1 : -1;
}

std::optional<std::string> ConfStore::Find(const std::string& name) const {
    const auto it = m_options.find(name);
    if (it == m_options.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Gives empty text both for a missing name and for an empty value; use Find() to tell them apart.
std::string ConfStore::Get(const std::string& name) const {
    return Find(name).value_or(std::string());
}

bool ConfStore::Set(const std::string& name, const std::string& value) {
    if (name.empty() || name.front() == '#' || name.find('=') != std::string::npos ||
        breaksLine(name) || breaksLine(value)) {
        return false;
    }
    // Replaces an earlier value, unlike Load(). An empty value is accepted, but Load() skips it
    // when the file is read again.
    m_options[name] = value;
    return true;
}

}  // namespace vexel
