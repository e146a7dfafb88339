// SPDX-License-Identifier: MIT
// Language files: any bytes load without harm.
#include "base/Translator.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexel::Translator translator;
    translator.loadFile(vexel::fuzz::inputFile(data, size, ".dat"));
    translator.translate("get_bt_download_task");
    return 0;
}
