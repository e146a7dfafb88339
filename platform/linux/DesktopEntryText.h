// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexel {

// The text forms of freedesktop.org desktop entries and mimeapps.list.
class DesktopEntryText {
public:
    // An Exec= value that runs `program` with `arguments` (written as they
    // stand, so field codes such as %f stay codes).
    static std::string execValue(const std::string& program, const std::string& arguments);
    // The Exec= value's words, unquoted and unescaped, joined by single spaces.
    static std::string execCommand(const std::string& value);

    // The value of `key` in `group`, escapes of the file left as they stand.
    static std::optional<std::string> value(const std::string& content, const std::string& group,
                                            const std::string& key);
    // `content` with `key` in `group` set to `value` (group added when missing)
    // or, with no value, removed. Every other line is kept.
    static std::string withValue(const std::string& content, const std::string& group,
                                 const std::string& key, const std::optional<std::string>& value);
};

}  // namespace vexel
