// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "forwarder/LinkRequest.h"

namespace vexel {

// Keeps a browser's cookies to the hosts they were set for. The engine sends
// a download's headers with every request, redirects included, and takes no
// cookie scope per download; so the link is followed here first, each hop
// with only the cookies that belong to it, and the engine gets the link the
// redirects end at with the cookies of that link alone.
class RedirectResolver {
public:
    static constexpr int kMaxRedirects = 10;
    static constexpr std::chrono::seconds kHopTimeLimit{10};

    struct Result {
        // The request to hand over: the final link, and `cookie` holding the
        // Cookie header for it (empty when none of the cookies belongs there).
        LinkRequest request;
        // Why the link could not be followed; then `request` is not to be
        // handed over.
        std::string error;
    };

    // A request without cookies is returned as it is, without asking any
    // server; so is a link of a scheme cookies do not go with.
    static Result resolve(const LinkRequest& request);
};

}  // namespace vexel
