// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// The Settings file "Vexel.ini": section "Vexel", read and written one key at a
// time as a profile file: names match without regard to case and every other
// line is kept. Nothing is cached: every access opens the file. The first write
// creates it, readable by its owner only. Values are stored and read back whole,
// whatever their length: a download folder can be a long path.
class SettingsFile {
public:
    static constexpr const char* kSection = "Vexel";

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

// The leading integer of a profile value: an optional sign and the digits after
// it, its size capped at INT_MAX; 0 when there are none.
int parseProfileInt(const std::string& value);

}  // namespace vexel
