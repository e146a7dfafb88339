// SPDX-License-Identifier: MIT
// Links typed, pasted or handed over: classified, Thunder links decoded.
#include "base/Base64.h"
#include "core/downloads/LinkClassification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vexel::classifyLink(text);
    vexel::decodeThunderLink(text);
    vexel::base64DecodeLenient(text);
    return 0;
}
