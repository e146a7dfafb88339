// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "forwarder/BrowserCookie.h"

namespace vexel {

// A link the browser asks Vexel to download, with what the browser knew about
// it. Only `url` is always set; the others are empty when the browser sent none.
struct LinkRequest {
    std::string url;
    std::string referer;
    // The Cookie header value for the URL, once the cookies below were
    // scoped to it.
    std::string cookie;
    // The browser's cookies for the URL, with the scope each was set for.
    std::vector<BrowserCookie> cookies{};
    std::string userAgent;
    // A plain file name, never a path.
    std::string fileName;
};

}  // namespace vexel
