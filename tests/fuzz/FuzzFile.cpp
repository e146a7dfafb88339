// SPDX-License-Identifier: MIT
#include "tests/fuzz/FuzzFile.h"
#include <fstream>

#include <unistd.h>

namespace vexel::fuzz {

// Writes the bytes under a name holding the process id, so parallel fuzzers keep apart. The stream
// closes on return, so the caller finds the file complete.
std::string inputFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
    const std::string path = "/tmp/vexel-fuzz-" + std::to_string(::getpid()) + "-input" + suffix;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace vexel::fuzz
