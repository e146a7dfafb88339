// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vexel {

// The program's diagnostic log. Writes only in developer mode; every thread logs
// through it and one lock keeps each line whole. A message is one line: its
// control characters (line breaks from a link, say) are written escaped.
class Logger {
public:
    static constexpr std::uint64_t kDefaultSizeLimit = 10ull * 1024 * 1024;

    Logger() = default;
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The process-wide log that the subsystems write to.
    static Logger& global();

    void init(const std::string& folder, const std::string& baseName, bool enabled,
              std::uint64_t sizeLimitBytes = kDefaultSizeLimit);
    void write(std::string_view message);
    bool enabled() const;

private:
    void rotate();
    void openFile();
    void closeFile();
    void appendLine(const std::string& line);

    mutable std::mutex m_lock;
    std::string m_basePath;
    std::uint64_t m_sizeLimit = kDefaultSizeLimit;
    bool m_initialised = false;
    bool m_enabled = false;
    int m_fd = -1;
    // The size of the file as far as whole lines were written to it.
    std::uint64_t m_size = 0;
    // Lines written before Init (the language choice comes before the log can
    // be opened); kept for the file when developer mode turns out to be on.
    std::vector<std::string> m_early;
};

// Shorthand for Logger::global().Write.
void logLine(std::string_view message);

}  // namespace vexel
