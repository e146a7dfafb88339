// SPDX-License-Identifier: MIT
// The engine's HTTP answers: any bytes, split anywhere across reads, give the
// same outcome as when they come in one read, and the body never outgrows its
// limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/rpc/HttpResponseParser.h"

namespace {

using vexel::HttpResponseParser;

bool same(const HttpResponseParser& a, const HttpResponseParser& b) {
    return a.state() == b.state() && a.status() == b.status() && a.body() == b.body() &&
           a.keepAlive() == b.keepAlive() && a.started() == b.started();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first byte picks where the answer is split in two reads, the second
    // whether the connection ends after it.
    const std::size_t split = data[0] % (size - 1);
    const bool closed = (data[1] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    HttpResponseParser whole;
    whole.feed(bytes);
    HttpResponseParser parts;
    parts.feed(bytes.substr(0, split));
    parts.feed(bytes.substr(split));
    if (closed) {
        whole.finish();
        parts.finish();
    }
    if (!same(whole, parts) || whole.body().size() > HttpResponseParser::kMaxBodyBytes ||
        (whole.state() == HttpResponseParser::State::Malformed && whole.keepAlive())) {
        std::abort();
    }
    return 0;
}
