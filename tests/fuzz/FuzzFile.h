// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexel::fuzz {

// Writes the fuzzer's input to one file of this process (replaced on every
// call) and returns its path, for parsers that read files.
std::string inputFile(const std::uint8_t* data, std::size_t size, const char* suffix);

}  // namespace vexel::fuzz
