// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// The Settings file "Vexel.ini": section "Vexel", read and written one key at a
// time the way Windows profile files behave. Nothing is cached: every access
// opens the file. The first write creates it, readable by its owner only.
class SettingsFile {
public:
    static constexpr const char* kSection = "Vexel";
    static constexpr std::size_t kMaxTextLength = 259;

    explicit SettingsFile(std::string path);

    const std::string& path() const { return m_path; }
    // Leading sign and digits of the value; `fallback` when the key is missing,
    // 0 when the value has no digits.
    int readInt(const std::string& key, int fallback) const;
    std::string readText(const std::string& key, const std::string& fallback) const;
    // Changes one key and keeps every other line. False when the file cannot be
    // written; the old file is then left as it was.
    bool writeText(const std::string& key, const std::string& value) const;
    bool writeInt(const std::string& key, int value) const;

private:
    std::string m_path;
};

// The leading integer of a profile value, as the Windows profile functions read it.
int parseProfileInt(const std::string& value);

}  // namespace vexel
