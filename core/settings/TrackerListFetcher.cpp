// SPDX-License-Identifier: MIT
#include "core/settings/TrackerListFetcher.h"
#include <algorithm>
#include <memory>

#include <curl/curl.h>

#include "base/Logger.h"
#include "platform/linux/CurlLibrary.h"

namespace vexel {

namespace {

// Downloads a text over HTTPS in one blocking libcurl transfer and sorts the end into an outcome.
// fetch() gathers the body through appendBody() while checkCancel() watches the caller's flag.
// Only a completed transfer goes on to resultOfReply(), which judges the status before the body; a
// failure earlier returns the default result, whose outcome is NetworkError.
constexpr long kConnectTimeoutSeconds = 15;
// A transfer slower than one byte a second for this long counts as broken.
constexpr long kStallSeconds = 30;

// Thread: libcurl's callbacks run on the thread that called fetch().
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // libcurl takes a smaller count than it handed over as a write error and ends the transfer.
    return size * count;
}

int checkCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    // A non-zero return makes libcurl abort, so easyPerform fails and fetch() reports
    // NetworkError.
    return flag != nullptr && flag->load() ? 1 : 0;
}

}  // namespace

std::string TrackerListFetcher::listUrl(const std::string& host) {
    return "https://" + host + "/all_aria2.txt";
}

TrackerListFetcher::TrackerListFetcher(std::string caFile, const CurlLibrary* curl)
    : m_caFile(std::move(caFile)), m_curl(curl) {}

TrackerFetchResult TrackerListFetcher::fetch(const std::string& url,
                                             const std::atomic<bool>* cancel) const {
    TrackerFetchResult result;
    const CurlLibrary& library = m_curl != nullptr ? *m_curl : CurlLibrary::system();
    if (!library.loaded()) {
        logLine("Net error(trackerList): libcurl cannot be loaded: " + library.error());
        return result;
    }
    const auto cleanup = [&library](CURL* handle) { library.easyCleanup(handle); };
    // Releases the handle on each return below; unique_ptr does not call the deleter for a null
    // handle.
    const std::unique_ptr<CURL, decltype(cleanup)> handle(library.easyInit(), cleanup);
    if (!handle) {
        return result;
    }
    CURL* curl = handle.get();
    const auto setopt = library.easySetopt;
    std::string body;
    setopt(curl, CURLOPT_URL, url.c_str());
    setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, so they are held to https too; otherwise a reply could lead the
    // transfer on to plain http.
    setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty()) {
        setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    }
    setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Keeps libcurl from using signals for its time-outs, which would be unsound in a program with
    // several threads.
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    setopt(curl, CURLOPT_WRITEDATA, &body);
    // Progress calls are off by default; without this line checkCancel() would not run and the
    // flag would go unread.
    setopt(curl, CURLOPT_NOPROGRESS, 0L);
    setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    setopt(curl, CURLOPT_XFERINFODATA, cancel);
    // A 404 still counts as CURLE_OK, because CURLOPT_FAILONERROR is not set; resultOfReply()
    // sorts it out by its status.
    if (library.easyPerform(curl) != CURLE_OK) {
        return result;
    }
    long httpStatus = 0;
    library.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &httpStatus);
    return resultOfReply(httpStatus, body);
}

TrackerFetchResult TrackerListFetcher::resultOfReply(long httpStatus, std::string_view body) {
    TrackerFetchResult result;
    result.httpStatus = httpStatus;
    if (httpStatus < 200 || httpStatus > 299) {
        result.outcome = TrackerFetchResult::Outcome::HttpError;
        return result;
    }
    // Emptiness is judged after the stripping: a body of only "\r" is EmptyBody, while "\r\n"
    // leaves "\n" and is Success.
    result.text = withoutCarriageReturns(body);
    result.outcome = result.text.empty() ? TrackerFetchResult::Outcome::EmptyBody
                                         : TrackerFetchResult::Outcome::Success;
    return result;
}

std::string TrackerListFetcher::withoutCarriageReturns(std::string_view body) {
    std::string text(body);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace vexel
