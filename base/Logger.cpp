// SPDX-License-Identifier: MIT
#include "base/Logger.h"
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexel {

namespace {

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

constexpr std::size_t kMaxEarlyLines = 64;

// Line breaks inside a message would start what looks like an entry of its
// own, and the text may come from outside (a handed-over link).
void appendEscaped(std::string& line, std::string_view message) {
    constexpr char kHex[] = "0123456789abcdef";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xf];
        }
    }
}

std::string formatLine(std::string_view message) {
    std::string line = timeStamp();
    line += ' ';
    appendEscaped(line, message);
    line += '\n';
    return line;
}

}  // namespace

Logger::~Logger() {
    std::lock_guard guard(m_lock);
    closeFile();
}

Logger& Logger::global() {
    static Logger instance;
    return instance;
}

void Logger::init(const std::string& folder, const std::string& baseName, bool enabled,
                  std::uint64_t sizeLimitBytes) {
    std::lock_guard guard(m_lock);
    m_basePath = folder + "/" + baseName;
    m_sizeLimit = sizeLimitBytes;
    m_initialised = true;
    closeFile();
    m_enabled = enabled;
    std::vector<std::string> early;
    early.swap(m_early);
    if (!m_enabled) {
        return;
    }
    ::mkdir(folder.c_str(), 0700);
    openFile();
    for (const auto& line : early) {
        appendLine(line);
    }
}

bool Logger::enabled() const {
    std::lock_guard guard(m_lock);
    return m_enabled;
}

void Logger::openFile() {
    // Never through a link: a link in the state folder would have the log
    // appended to a file elsewhere. A FIFO would block the open without
    // O_NONBLOCK, and is refused by the check after it.
    const std::string path = m_basePath + ".txt";
    m_fd = ::open(path.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  0600);
    struct stat info {};
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        closeFile();
    }
    m_size = m_fd >= 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

void Logger::closeFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
}

void Logger::appendLine(const std::string& line) {
    // A file that could not be opened stays silent.
    if (m_fd < 0) {
        return;
    }
    // One write per line so that a reader never sees half a line.
    ssize_t written = 0;
    do {
        written = ::write(m_fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(line.size())) {
        m_size += line.size();
        return;
    }
    // A full disk: the part of the line that got through is cut off again, so
    // later lines are written whole once there is room.
    if (written > 0) {
        // When this fails too there is no place left to say so.
        [[maybe_unused]] const int ignored = ::ftruncate(m_fd, static_cast<off_t>(m_size));
    }
}

void Logger::write(std::string_view message) {
    std::lock_guard guard(m_lock);
    if (!m_initialised) {
        if (m_early.size() < kMaxEarlyLines) {
            m_early.push_back(formatLine(message));
        }
        return;
    }
    if (!m_enabled) {
        return;
    }
    appendLine(formatLine(message));
    if (m_size >= m_sizeLimit) {
        rotate();
    }
}

void Logger::rotate() {
    closeFile();
    // The older file is replaced, so at most two files exist.
    std::rename((m_basePath + ".txt").c_str(), (m_basePath + "1.txt").c_str());
    openFile();
}

void logLine(std::string_view message) {
    Logger::global().write(message);
}

}  // namespace vexel
