// SPDX-License-Identifier: MIT
// The Settings file: any bytes read, and a written key reads back, a long
// value whole.
#include <cstdlib>
#include <string>

#include "base/SettingsFile.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vexel::SettingsFile file(vexel::fuzz::inputFile(data, size, ".ini"));
    file.readInt("Language", 0);
    file.readText("DownloadDir", "");
    vexel::parseProfileInt(std::string(reinterpret_cast<const char*>(data), size));
    if (file.writeText("FloatX", "12") && file.readInt("FloatX", -1) != 12) {
        std::abort();
    }
    // Any bytes but line ends, between slashes so that nothing is trimmed or
    // unquoted: up to the whole input, far past the length of a short path.
    std::string folder = "/";
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\n' && data[i] != '\r') {
            folder += static_cast<char>(data[i]);
        }
    }
    folder += "/";
    if (file.writeText("DownloadDir", folder) && file.readText("DownloadDir", "") != folder) {
        std::abort();
    }
    return 0;
}
