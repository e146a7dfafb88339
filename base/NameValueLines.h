// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace vexel {

// Reads the "name=value" lines of a text file: LF or CR LF line ends, a line
// whose first byte is "#" is a comment, a line without "=" is skipped. Hands
// on the raw text before and after the first "="; false when the file cannot
// be read (also when it is no regular file: see readRegularFile).
bool readNameValueLines(const std::string& path,
                        const std::function<void(std::string name, std::string value)>& onLine);
// The same for text already read.
void parseNameValueLines(const std::string& text,
                         const std::function<void(std::string name, std::string value)>& onLine);

// The text without the space characters at both ends (other white space stays).
std::string trimSpaces(const std::string& text);

}  // namespace vexel
