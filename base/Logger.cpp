// SPDX-License-Identifier: MIT
#include "base/Logger.h"
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>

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

std::string formatLine(std::string_view message) {
    std::string line = timeStamp();
    line += ' ';
    line += message;
    line += '\n';
    return line;
}

}  // namespace

Logger::~Logger() {
    std::lock_guard guard(m_lock);
    if (m_file.is_open()) {
        m_file.close();
    }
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
    if (m_file.is_open()) {
        m_file.close();
    }
    m_file.clear();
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
    const std::string path = m_basePath + ".txt";
    m_file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    m_size = error ? 0 : size;
}

void Logger::appendLine(const std::string& line) {
    // A file that could not be opened stays silent.
    if (!m_file) {
        return;
    }
    // One write per line so that a reader never sees half a line.
    m_file << line;
    m_file.flush();
    if (m_file) {
        m_size += line.size();
        return;
    }
    // A full disk: the part of the line that got through is cut off again, and
    // the file reopened so that later lines are written once there is room.
    m_file.close();
    m_file.clear();
    std::error_code ignored;
    std::filesystem::resize_file(m_basePath + ".txt", m_size, ignored);
    openFile();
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
    m_file.close();
    m_file.clear();
    // The older file is replaced, so at most two files exist.
    std::rename((m_basePath + ".txt").c_str(), (m_basePath + "1.txt").c_str());
    openFile();
}

void logLine(std::string_view message) {
    Logger::global().write(message);
}

}  // namespace vexel
