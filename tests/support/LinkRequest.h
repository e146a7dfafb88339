// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/downloads/DownloadRequest.h"

namespace vexel::test {

// The request that adds `text`, which the test knows to be a link; a text
// that is none throws, failing the test.
inline AddLink addLink(const std::string& text, bool handedOver = false) {
    return AddLink{DownloadLink::from(text).value(), {}, handedOver};
}

}  // namespace vexel::test
