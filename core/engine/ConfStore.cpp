// SPDX-License-Identifier: MIT
#include "core/engine/ConfStore.h"

#include "base/AtomicFile.h"
#include "base/NameValueLines.h"

namespace vexel {

namespace {

// Keeps name=value options in a map between reading the file and writing it back. load parses the
// file into the map, set changes it and refuses text that would not stay on one line, and save
// writes the whole map out through an atomic replacement.
bool breaksLine(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

bool ConfStore::load(const std::string& path) {
    const auto keep = [this](const std::string& rawName, const std::string& rawValue) {
        std::string name = trimSpaces(rawName);
        std::string value = trimSpaces(rawValue);
        // A line with an empty name or value counts as absent, so find reports nothing for "dir="
        // and a later line naming dir can still supply it.
        if (name.empty() || value.empty()) {
            return;
        }
        // The first occurrence of a name wins.
        m_options.emplace(std::move(name), std::move(value));
    };
    return readNameValueLines(path, keep);
}

int ConfStore::save(const std::string& path) const {
    std::string content;
    for (const auto& [name, value] : m_options) {
        // Outside developer mode the log option is left out of the file even when load read it
        // from there; the map still holds it.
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

std::optional<std::string> ConfStore::find(const std::string& name) const {
    const auto it = m_options.find(name);
    if (it == m_options.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string ConfStore::get(const std::string& name) const {
    return find(name).value_or(std::string());
}

bool ConfStore::set(const std::string& name, const std::string& value) {
    if (name.empty() || name.front() == '#' || name.find('=') != std::string::npos ||
        breaksLine(name) || breaksLine(value)) {
        return false;
    }
    m_options[name] = value;
    return true;
}

}  // namespace vexel
