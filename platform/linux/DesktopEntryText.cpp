// SPDX-License-Identifier: MIT
#include "platform/linux/DesktopEntryText.h"
#include <sstream>
#include <string_view>

namespace vexel {

namespace {

// Builds and reads the command lines of Exec= values, and reads or changes single keys in the
// grouped text that holds them. A command passes two layers: quoteArgument() quotes it for the
// command line, then escapeString() escapes it for the file, and execCommand() undoes them in the
// opposite order. value() and withValue() work on raw lines and apply neither layer. Nothing here
// opens a file or keeps state.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The string type's escapes: a backslash is written doubled, a line feed as \n.
std::string escapeString(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Works in one pass from the left, so two backslashes and an n give a backslash and an n, not a
// line feed. An unknown escape yields its second character, and a lone backslash at the end is
// kept.
std::string unescapeString(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += next;
        }
    }
    return out;
}

std::string quoteArgument(const std::string& argument) {
    std::string out;
    for (const char c : argument) {
        // A single percent sign would start a field code, so a literal one is doubled: 50% becomes
        // 50%%.
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (kEscapedInQuotes.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    // The raw argument decides: a reserved character calls for quotes, and an empty argument needs
    // them to remain a word. Every character in kEscapedInQuotes is also in kReserved, so a
    // backslash added above always ends up inside quotes.
    if (argument.find_first_of(kReserved) == std::string::npos && !argument.empty()) {
        return out;
    }
    return "\"" + out + "\"";
}

bool isGroupLine(const std::string& line) {
    const std::string text = trimmed(line);
    return !text.empty() && text.front() == '[' && text.back() == ']';
}

// The key of a "key=value" line, or empty for any other line.
std::string keyOf(const std::string& line) {
    const auto equal = line.find('=');
    // A comment line has no key, even when it contains an equals sign.
    if (equal == std::string::npos || trimmed(line).rfind('#', 0) == 0) {
        return {};
    }
    return trimmed(line.substr(0, equal));
}

std::vector<std::string> linesOf(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every line gets a line feed, so a text whose last line had none gains one.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string DesktopEntryText::execValue(const std::string& program, const std::string& arguments) {
    std::string value = quoteArgument(program);
    if (!arguments.empty()) {
        value += " " + arguments;
    }
    // The file's escapes go on last, over the quoting: /opt/a$b is quoted as "/opt/a\$b" and
    // written as "/opt/a\\$b".
    return escapeString(value);
}

std::string DesktopEntryText::execCommand(const std::string& value) {
    const std::string text = unescapeString(value);
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // Quotes count only at the start of a word. A backslash inside them takes the next
        // character as it is, and the closing quote ends the word. With no closing quote the word
        // runs to the end of the text.
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                }
                word += text[i];
            }
            ++i;
        } else {
            for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i) {
                word += text[i];
            }
        }
        std::string unpercented;
        for (std::size_t k = 0; k < word.size(); ++k) {
            unpercented += word[k];
            // Skips the second sign of a pair, so %%f gives %f while a lone %f stays as it is.
            if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') {
                ++k;
            }
        }
        words.push_back(unpercented);
    }
    std::string command;
    for (const auto& word : words) {
        // The quotes are gone by now, so a word containing a space can no longer be told from two
        // words.
        command += (command.empty() ? "" : " ") + word;
    }
    return command;
}

std::optional<std::string> DesktopEntryText::value(const std::string& content,
                                                   const std::string& group,
                                                   const std::string& key) {
    bool inGroup = false;
    for (const auto& line : linesOf(content)) {
        if (isGroupLine(line)) {
            inGroup = trimmed(line) == "[" + group + "]";
            continue;
        }
        if (inGroup && keyOf(line) == key) {
            // Splits at the first equals sign, so a value may contain more of them: Exec=a --b=c
            // gives "a --b=c".
            return trimmed(line.substr(line.find('=') + 1));
        }
    }
    return std::nullopt;
}

std::string DesktopEntryText::withValue(const std::string& content, const std::string& group,
                                        const std::string& key,
                                        const std::optional<std::string>& value) {
    std::vector<std::string> lines = linesOf(content);
    const std::string header = "[" + group + "]";
    // Reads through the optional, so it may be called only where value is set.
    const auto keyLine = [&] { return key + "=" + *value; };
    bool inGroup = false;
    bool groupSeen = false;
    std::optional<std::size_t> groupEnd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isGroupLine(lines[i])) {
            if (inGroup) {
                // Index of the header after the group, where a new key would go. It stays unset
                // when no header follows, and the end of the text is used instead.
                groupEnd = i;
            }
            inGroup = trimmed(lines[i]) == header;
            groupSeen = groupSeen || inGroup;
            continue;
        }
        if (!inGroup || keyOf(lines[i]) != key) {
            continue;
        }
        if (value) {
            lines[i] = keyLine();
        } else {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Only the first matching line is changed. Returning at once also keeps the loop from
        // going on with an index that the erase has shifted.
        return joinLines(lines);
    }
    if (value) {
        if (!groupSeen) {
            lines.push_back(header);
            lines.push_back(keyLine());
        } else {
            // The key goes after the group's last line.
            std::size_t at = groupEnd.value_or(lines.size());
            // Steps back over blank lines so the key joins the group's text: with [A], x=1, a
            // blank line and [B], at goes from 3 to 2. The group's own header is not blank, so the
            // search cannot leave the group.
            while (at > 0 && trimmed(lines[at - 1]).empty()) {
                --at;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), keyLine());
        }
    }
    return joinLines(lines);
}

}  // namespace vexel
