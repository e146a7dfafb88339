// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace vexel {

// Whether a symbolic link in the file's place is followed. Files the user may
// keep elsewhere (settings, language files) follow links; files that hold
// secrets or that the program writes itself do not.
enum class FileLinks { Follow, Refuse };

// Opens `path` for reading without ever blocking: a FIFO, socket or device in
// its place is refused (errno EINVAL), and so is a link under
// FileLinks::Refuse (ELOOP); such a refusal is logged. A folder fails with
// EISDIR, unlogged, as a missing file does. The
// descriptor (blocking again, close-on-exec), or -1 with errno set.
int openRegularFile(const std::string& path, FileLinks links);

// Everything left to read from `fd`, at most `maxBytes` (more: EFBIG);
// nullopt with errno set. Reads until the end, so /proc files work too.
std::optional<std::string> readWholeDescriptor(
    int fd, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// openRegularFile and readWholeDescriptor together; the descriptor is closed.
std::optional<std::string> readRegularFile(
    const std::string& path, FileLinks links = FileLinks::Follow,
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace vexel
