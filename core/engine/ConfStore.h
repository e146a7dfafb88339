// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>

namespace vexel {

// The engine configuration file (aria2.conf) in memory: name=value lines,
// kept sorted by name. Made for one read-modify-write and dropped afterwards.
class ConfStore {
public:
    explicit ConfStore(bool developerMode) : m_developerMode(developerMode) {}

    // Reads the file; false (options unchanged) when it cannot be read.
    bool load(const std::string& path);
    // Rewrites the whole file, owner-only; 1 on success, -1 on failure.
    int save(const std::string& path) const;

    std::optional<std::string> find(const std::string& name) const;
    // The value, or empty text when the option is missing.
    std::string get(const std::string& name) const;
    // Inserts or replaces. Refused (false) for a name or value that would
    // break the line format and so smuggle in another option.
    bool set(const std::string& name, const std::string& value);

    const std::map<std::string, std::string>& options() const { return m_options; }

private:
    std::map<std::string, std::string> m_options;
    bool m_developerMode = false;
};

}  // namespace vexel
