// SPDX-License-Identifier: MIT
// The tracker-list reply: any status and body give one outcome, and a list
// taken is the body less its carriage returns, nothing else changed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/TrackerListFetcher.h"

namespace {

using Outcome = vexel::TrackerFetchResult::Outcome;

// The body without carriage returns, compared byte by byte.
bool isBodyLessCarriageReturns(std::string_view body, std::string_view text) {
    std::size_t at = 0;
    for (const char byte : body) {
        if (byte == '\r') {
            continue;
        }
        if (at == text.size() || text[at] != byte) {
            return false;
        }
        ++at;
    }
    return at == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Two bytes pick a status from 0 to 699, the rest is the body.
    const long status = ((data[0] << 8) | data[1]) % 700;
    const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
    const vexel::TrackerFetchResult result = vexel::TrackerListFetcher::resultOfReply(status, body);
    if (result.httpStatus != status) {
        std::abort();
    }
    const bool success = status >= 200 && status <= 299;
    if (!success) {
        if (result.outcome != Outcome::HttpError || !result.text.empty()) {
            std::abort();
        }
        return 0;
    }
    if (!isBodyLessCarriageReturns(body, result.text)) {
        std::abort();
    }
    if ((result.outcome == Outcome::Success) == result.text.empty() ||
        (result.outcome != Outcome::Success && result.outcome != Outcome::EmptyBody)) {
        std::abort();
    }
    return 0;
}
