// SPDX-License-Identifier: MIT
#include "core/downloads/BatchSubmission.h"
#include <algorithm>
#include <cctype>
#include <utility>

#include "base/AsciiCase.h"
#include "core/downloads/LinkSubmission.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

namespace {

// Enough for every download an engine holds in practice.
constexpr int kListLimit = 100000;
// Prefix that keeps info hashes apart from link texts, since both sit in one set of strings. A
// magnet link and a listed torrent meet only if both sides build the key alike: this prefix, then
// 40 lower-case hex digits.
constexpr std::string_view kInfoHashKey = "btih:";

// A 32-character base32 info hash (lower case) as 40 hex digits; nothing when
// it is not one.
std::optional<std::string> base32ToHex(std::string_view hash) {
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
    constexpr std::string_view kHex = "0123456789abcdef";
    // 32 characters of 5 bits make 160 bits, exactly the 40 hex digits returned, so no bits are
    // left over at the end.
    if (hash.size() != 32) {
        return std::nullopt;
    }
    std::string hex;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : hash) {
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string_view::npos) {
            return std::nullopt;
        }
        // At most 3 bits wait from the previous character, so 8 are in use at once and older ones
        // may shift out of the top unharmed. For "ba", b (1) gives 00001: digit 0, with the bit 1
        // kept; a (0) makes that 100000: digit 8, with two bits kept.
        buffer = (buffer << 5) | static_cast<unsigned>(value);
        bits += 5;
        while (bits >= 4) {
            bits -= 4;
            hex += kHex[(buffer >> bits) & 0xf];
        }
    }
    return hex;
}

// A magnet link names its torrent by info hash, in hex or base32; the engine
// keeps the hash in hex, not the link, once the metadata came.
std::optional<std::string> magnetInfoHash(const std::string& link) {
    // Lowering the whole link lets the scheme and topic match in any case and gives the hash the
    // case that base32ToHex and the set's keys need.
    const std::string lower = lowerAscii(link);
    constexpr std::string_view kTopic = "xt=urn:btih:";
    if (!lower.starts_with("magnet:")) {
        return std::nullopt;
    }
    const std::size_t at = lower.find(kTopic);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t start = at + kTopic.size();
    // When the hash ends the link, find gives npos and substr cuts the oversized length to what
    // remains.
    const std::string hash = lower.substr(start, lower.find('&', start) - start);
    const bool hex = hash.size() == 40 && std::all_of(hash.begin(), hash.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (hex) {
        return std::string(kInfoHashKey) + hash;
    }
    const std::optional<std::string> decoded = base32ToHex(hash);
    return decoded ? std::optional<std::string>(std::string(kInfoHashKey) + *decoded)
                   : std::nullopt;
}

// Puts one download's info hash and the URIs of its files into the set. URIs keep their case, as
// submitBatch looks them up by exact text; absent or oddly typed members are skipped.
void collectLinks(const nlohmann::json& download, std::unordered_set<std::string>& known) {
    if (const auto hash = download.find("infoHash"); hash != download.end() && hash->is_string()) {
        known.insert(std::string(kInfoHashKey) + lowerAscii(hash->get<std::string>()));
    }
    const auto files = download.find("files");
    if (files == download.end() || !files->is_array()) {
        return;
    }
    for (const auto& file : *files) {
        if (!file.is_object() || !file.contains("uris") || !file["uris"].is_array()) {
            continue;
        }
        for (const auto& uri : file["uris"]) {
            if (uri.is_object() && uri.contains("uri") && uri["uri"].is_string()) {
                known.insert(uri["uri"].get<std::string>());
            }
        }
    }
}

}  // namespace

AddBatch batchRequest(const LinkBatch& batch, DownloadOptions options) {
    AddBatch request{batch.links(), std::move(options), batch.counts()};
    // The links travel on their own.
    request.counts.links = 0;
    return request;
}

// Nothing means the multicall gave no array, which submitBatch takes as an unreachable engine; an
// empty set means no list held a link or hash.
std::optional<std::unordered_set<std::string>> engineKnownLinks(RpcClient& rpc) {
    // Asking for these two members alone keeps the answer small when the lists are long.
    const nlohmann::json keys = {"files", "infoHash"};
    const nlohmann::json answer = rpc.multicall(nlohmann::json::array({
        {{"methodName", "aria2.tellActive"}, {"params", nlohmann::json::array({keys})}},
        {{"methodName", "aria2.tellWaiting"}, {"params", {0, kListLimit, keys}}},
        {{"methodName", "aria2.tellStopped"}, {"params", {0, kListLimit, keys}}},
    }));
    if (!answer.is_array()) {
        return std::nullopt;
    }
    std::unordered_set<std::string> known;
    for (const auto& list : answer) {
        // An answered call is its result wrapped in a one-element array.
        if (!list.is_array() || list.empty() || !list.front().is_array()) {
            // A call that failed inside the multicall comes back as an error object; its list is
            // skipped and the others still count.
            continue;
        }
        for (const auto& download : list.front()) {
            if (download.is_object()) {
                collectLinks(download, known);
            }
        }
    }
    return known;
}

// Settles the links in order against one listing taken at the start. If the engine goes away at
// the third of five links, handled is 2 and the earlier counts stand, so the unsettled links begin
// at index handled.
BatchOutcome submitBatch(RpcClient& rpc, const std::vector<DownloadLink>& links,
                         const DownloadOptions& options, AddMode mode,
                         const LinkOptions& optionsFor) {
    BatchOutcome outcome;
    std::optional<std::unordered_set<std::string>> known = engineKnownLinks(rpc);
    if (!known) {
        outcome.unreachable = true;
        return outcome;
    }
    for (const DownloadLink& link : links) {
        const std::optional<std::string> hash = magnetInfoHash(link.text());
        if (known->contains(link.text()) || (hash && known->contains(*hash))) {
            ++outcome.counts.alreadyThere;
            ++outcome.handled;
            continue;
        }
        const Submission submission =
            submitLink(rpc, link, optionsFor ? optionsFor(link, options) : options, mode);
        switch (submission.outcome) {
            case Submission::Outcome::Unreachable:
                outcome.unreachable = true;
                // Returns before handled is raised, so this link stays among the unsettled ones.
                return outcome;
            case Submission::Outcome::Added:
                ++outcome.counts.added;
                // The listing is not asked for again, so this is what makes a repeat later in the
                // batch count as already there: a, b, a with b known gives one added and two
                // already there.
                known->insert(link.text());
                outcome.added.emplace_back(link, submission.gid);
                break;
            case Submission::Outcome::Refused:
                ++outcome.counts.refused;
                // Keeps the first reason that has text; later refusals only raise the count.
                if (outcome.reason.empty()) {
                    outcome.reason = submission.reason;
                }
                break;
        }
        ++outcome.handled;
    }
    return outcome;
}

}  // namespace vexel
