// SPDX-License-Identifier: MIT
#include "forwarder/RedirectResolver.h"
#include <memory>

#include "base/AsciiCase.h"
#include "platform/linux/CurlLibrary.h"
#include "forwarder/BrowserCookie.h"

namespace vexel {

namespace {

struct Hop {
    long status = 0;
    // Where a redirect points; empty when the answer is no redirect.
    std::string location;
    std::string error;
};

bool isHttp(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) {
        return false;
    }
    const std::string scheme = lowerAscii(url.substr(0, colon));
    return scheme == "http" || scheme == "https";
}

// Thread note: libcurl calls it on the thread running the request. The
// status line and headers are all that is wanted: the first body bytes end
// the transfer.
size_t stopAtBody(char*, size_t, size_t, void*) {
    return 0;
}

// One request for `url`, sent as the engine would send it, with only the
// cookies that belong to it; redirects are not followed.
Hop ask(const CurlLibrary& curl, const std::string& url, const std::string& cookie,
        const LinkRequest& request) {
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl.easyInit(), curl.easyCleanup);
    if (!handle) {
        return {0, {}, "the link could not be followed"};
    }
    CURL* easy = handle.get();
    curl.easySetopt(easy, CURLOPT_URL, url.c_str());
    curl.easySetopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(
        easy, CURLOPT_TIMEOUT_MS,
        static_cast<long>(std::chrono::milliseconds(RedirectResolver::kHopTimeLimit).count()));
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &stopAtBody);
    const std::pair<CURLoption, const std::string*> headers[] = {
        {CURLOPT_COOKIE, &cookie},
        {CURLOPT_REFERER, &request.referer},
        {CURLOPT_USERAGENT, &request.userAgent}};
    for (const auto& [option, value] : headers) {
        if (!value->empty()) {
            curl.easySetopt(easy, option, value->c_str());
        }
    }
    const CURLcode code = curl.easyPerform(easy);
    if (code != CURLE_OK && code != CURLE_WRITE_ERROR) {
        return {0, {}, "the link could not be followed (curl error " + std::to_string(code) + ")"};
    }
    Hop hop;
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    char* location = nullptr;
    if (hop.status >= 300 && hop.status < 400 &&
        curl.easyGetinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
        hop.location = location;
    }
    return hop;
}

}  // namespace

RedirectResolver::Result RedirectResolver::resolve(const LinkRequest& request) {
    Result result{request, {}};
    if (request.cookies.empty() || !isHttp(request.url)) {
        return result;
    }
    const CurlLibrary& curl = CurlLibrary::system();
    if (!curl.loaded()) {
        result.error = "the link could not be followed: " + curl.error();
        return result;
    }
    std::string url = request.url;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        const std::string cookie = BrowserCookie::headerFor(request.cookies, url);
        const Hop answer = ask(curl, url, cookie, request);
        if (!answer.error.empty()) {
            result.error = answer.error;
            return result;
        }
        if (answer.location.empty() || !isHttp(answer.location)) {
            result.request.url = url;
            result.request.cookie = cookie;
            result.request.cookies.clear();
            return result;
        }
        url = answer.location;
    }
    result.error = "the link redirects too often";
    return result;
}

}  // namespace vexel
