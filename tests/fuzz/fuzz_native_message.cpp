// SPDX-License-Identifier: MIT
// The browser host's message check: any bytes are answered with a JSON object
// holding "ok", and a request that passes has only a network link, header
// values without control characters and a plain file name.
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "forwarder/NativeMessagingHost.h"

namespace {

// Runs each input through the browser host twice and aborts when the results disagree.
// checkMessage() gives the request, whose fields are tested here against rules written out
// separately from the host's own. Then a fresh host answers the same text, and its "ok" and the
// number of hand-overs must match whether there was a request.
bool hasControl(const std::string& text) {
    // Taken as unsigned, so that bytes of UTF-8 text from 0x80 up are not negative and mistaken
    // for control characters.
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool networkLink(const std::string& url) {
    std::string lowered = url.substr(0, url.find(':'));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered == "magnet") {
        // "magnet" is 6 letters, so the two characters after it must be ":?".
        return url.compare(6, 2, ":?") == 0;
    }
    return (lowered == "http" || lowered == "https" || lowered == "ftp" || lowered == "sftp") &&
           url.compare(lowered.size(), 3, "://") == 0 && url.size() > lowered.size() + 3 &&
           url[lowered.size() + 3] != '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto check = vexel::NativeMessagingHost::checkMessage(text);
    if (check.request) {
        const vexel::LinkRequest& request = *check.request;
        const std::string& name = request.fileName;
        if (!networkLink(request.url) || hasControl(request.url) ||
            request.url.find(' ') != std::string::npos || hasControl(request.referer) ||
            hasControl(request.cookie) || hasControl(request.userAgent) || hasControl(name) ||
            name.find('/') != std::string::npos || name == "." || name == "..") {
            std::abort();
        }
    }
    int handedOver = 0;
    // A new host for each input, so an earlier input cannot turn this one into a repeat that is
    // not handed over.
    vexel::NativeMessagingHost host([&handedOver](const vexel::LinkRequest&) {
        ++handedOver;
        return vexel::NativeMessagingHost::HandOverResult{true, {}};
    });
    // Without exceptions, text that is not JSON gives a discarded value, which fails the
    // is_object() test below.
    const auto answer = nlohmann::json::parse(host.answer(text), nullptr, false);
    // The order matters: "ok" may be read only once the answer is known to be an object that has
    // it.
    if (!answer.is_object() || !answer.contains("ok") ||
        answer["ok"].get<bool>() != check.request.has_value() ||
        handedOver != (check.request ? 1 : 0)) {
        std::abort();
    }
    return 0;
}
