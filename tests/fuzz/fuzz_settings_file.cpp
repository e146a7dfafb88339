// SPDX-License-Identifier: MIT
// The Settings file: any bytes read, and a written key reads back.
#include <cstdlib>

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
    return 0;
}
