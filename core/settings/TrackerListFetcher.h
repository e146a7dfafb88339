// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace vexel {

class CurlLibrary;

struct TrackerFetchResult {
    enum class Outcome {
        Success,
        // No connection, a broken transfer, a certificate that failed its
        // check, or no libcurl on the system.
        NetworkError,
        // The server answered with a status other than 2xx.
        HttpError,
        // The server answered 2xx with nothing in the body.
        EmptyBody,
    };
    Outcome outcome = Outcome::NetworkError;
    // The list, carriage returns left out; empty unless Success.
    std::string text;
    long httpStatus = 0;
};

// Downloads the public tracker list over HTTPS with libcurl, certificates
// checked; libcurl is loaded at the first fetch (see CurlLibrary). Blocking:
// run it off the user-interface thread.
class TrackerListFetcher {
public:
    static constexpr const char* kDefaultHost = "trackerslist.com";
    // The settings key that names another tracker-list host.
    static constexpr const char* kHostKey = "trackerhost";

    // "https://" + host + "/all_aria2.txt".
    static std::string listUrl(const std::string& host);

    // `caFile` replaces the system's certificate authorities when not empty;
    // `curl` replaces the system's libcurl when given.
    explicit TrackerListFetcher(std::string caFile = {}, const CurlLibrary* curl = nullptr);

    // `cancel`, when given and set, ends a running transfer as a network error.
    // Thread: any thread; the object itself is only read.
    TrackerFetchResult fetch(const std::string& url,
                             const std::atomic<bool>* cancel = nullptr) const;

    // The outcome of a finished transfer: its status and the body as it came.
    static TrackerFetchResult resultOfReply(long httpStatus, std::string_view body);
    // The body with every carriage return left out, line feeds kept.
    static std::string withoutCarriageReturns(std::string_view body);

private:
    std::string m_caFile;
    const CurlLibrary* m_curl = nullptr;
};

}  // namespace vexel
