// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// A link the browser asks Vexel to download, with what the browser knew about
// it. Only `url` is always set; the others are empty when the browser sent none.
struct LinkRequest {
    std::string url;
    std::string referer;
    // The Cookie header value for the URL.
    std::string cookie;
    std::string userAgent;
    // A plain file name, never a path.
    std::string fileName;
};

}  // namespace vexel
