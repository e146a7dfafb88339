// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadDetails.h"
#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

#include "base/PercentDecoding.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

namespace {

using nlohmann::json;

// The engine sends numbers as strings; a missing or broken one counts 0.
std::uint64_t count(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return 0;
    }
    // Numbers sent as real JSON integers are taken too; a negative one becomes 0 here, as casting
    // -1 straight to unsigned would give a huge count.
    if (it->is_number_integer()) {
        return it->is_number_unsigned()
                   ? it->get<std::uint64_t>()
                   : static_cast<std::uint64_t>(std::max<std::int64_t>(it->get<std::int64_t>(), 0));
    }
    std::uint64_t value = 0;
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // The whole text must be one number that fits 64 bits: "12x" stops early and gives 0, not
        // 12, and so do an empty text and an overflow.
        if (error != std::errc() || stop != end) {
            return 0;
        }
    }
    return value;
}

// A missing or wrong-typed member reads as empty, so one odd entry cannot throw and lose the rest
// of the answer.
std::string string(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The engine says "true"/"false" as strings.
bool flag(const json& object, const char* key, bool otherwise) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return otherwise;
    }
    if (it->is_boolean()) {
        return it->get<bool>();
    }
    const std::string text = it->is_string() ? it->get<std::string>() : std::string();
    // Any other text, or a value that is neither boolean nor string, counts as if the member were
    // missing.
    return text == "true" ? true : text == "false" ? false : otherwise;
}

// The result of one call of a multicall answer: [value] on success, an error
// object when the engine refused it.
const json* callResult(const json& result, std::size_t call) {
    // An error object fails the array test, so a refused call gives null just like a missing one.
    // The pointer returned leads into `result` and is valid only as long as that is.
    if (!result.is_array() || result.size() <= call || !result[call].is_array() ||
        result[call].empty()) {
        return nullptr;
    }
    return &result[call][0];
}

}  // namespace

// The order matters: fromMulticall reads the answers by position, 0 for the files, 1 for the peers
// and 2 for the status.
json DownloadDetails::calls(const std::string& gid) {
    return json::array({
        {{"methodName", "aria2.getFiles"}, {"params", {gid}}},
        {{"methodName", "aria2.getPeers"}, {"params", {gid}}},
        {{"methodName", "aria2.tellStatus"},
         {"params", {gid, json::array({"numPieces", "bittorrent"})}}},
    });
}

DownloadDetails DownloadDetails::fromMulticall(const std::string& gid, const json& result) {
    DownloadDetails details;
    details.gid = gid;
    if (const json* files = callResult(result, 0)) {
        details.files = filesOf(*files);
    }
    const json* peers = callResult(result, 1);
    const bool peersListed = peers != nullptr && peers->is_array();
    const json* status = callResult(result, 2);
    const bool knownStatus = status != nullptr && status->is_object();
    // Past this check an unknown status means that the peers are a list, which the fallback for
    // hasPeers below relies on when it dereferences them.
    if (!peersListed && !knownStatus) {
        return details;
    }
    // The engine may answer getPeers of a plain link with an empty list, and
    // refuses it for a torrent that has stopped; only a torrent's status has
    // the "bittorrent" member.
    details.hasPeers = knownStatus ? status->contains("bittorrent") : !peers->empty();
    // Without a status the piece count goes in as 0, and each peer's share is then measured
    // against the length of its own bitfield.
    if (peersListed) {
        details.peers = peersOf(*peers, knownStatus ? count(*status, "numPieces") : 0);
    }
    return details;
}

DownloadDetails DownloadDetails::fetch(RpcClient& rpc, const std::string& gid) {
    return fromMulticall(gid, rpc.multicall(calls(gid)));
}

// DownloadActions reads a removal's files through this as well; when the list comes back empty it
// falls back on the path kept in the row.
std::vector<DownloadFile> DownloadDetails::filesOf(const json& files) {
    std::vector<DownloadFile> entries;
    if (!files.is_array()) {
        return entries;
    }
    entries.reserve(files.size());
    for (const json& file : files) {
        if (!file.is_object()) {
            continue;
        }
        DownloadFile entry;
        // Capped while still 64 bits wide, since narrowing a larger number to int could turn it
        // negative.
        entry.index = static_cast<int>(std::min<std::uint64_t>(count(file, "index"), INT32_MAX));
        entry.path = string(file, "path");
        entry.length = count(file, "length");
        entry.completedLength = count(file, "completedLength");
        entry.selected = flag(file, "selected", true);
        const auto uris = file.find("uris");
        if (uris != file.end() && uris->is_array()) {
            // Links stay in the order of their first appearance: a, b, a gives a, b.
            for (const json& uri : *uris) {
                const std::string link = uri.is_object() ? string(uri, "uri") : std::string();
                // The engine lists a link once per connection it may use.
                if (!link.empty() &&
                    std::find(entry.uris.begin(), entry.uris.end(), link) == entry.uris.end()) {
                    entry.uris.push_back(link);
                }
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<DownloadPeer> DownloadDetails::peersOf(const json& peers, std::uint64_t numPieces) {
    std::vector<DownloadPeer> entries;
    if (!peers.is_array()) {
        return entries;
    }
    entries.reserve(peers.size());
    for (const json& peer : peers) {
        if (!peer.is_object()) {
            continue;
        }
        DownloadPeer entry;
        entry.ip = string(peer, "ip");
        entry.port = static_cast<int>(std::min<std::uint64_t>(count(peer, "port"), 65535));
        entry.downloadSpeed = count(peer, "downloadSpeed");
        entry.uploadSpeed = count(peer, "uploadSpeed");
        entry.seeder = flag(peer, "seeder", false);
        // A seeder has every piece, so its share is 1000 even when its bitfield is missing or
        // broken.
        entry.progressPerMille = entry.seeder
                                     ? std::optional<int>(1000)
                                     : bitfieldPerMille(string(peer, "bitfield"), numPieces);
        entry.client = clientOf(string(peer, "peerId"));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<int> DownloadDetails::bitfieldPerMille(const std::string& hex,
                                                     std::uint64_t numPieces) {
    if (hex.empty()) {
        return std::nullopt;
    }
    std::uint64_t set = 0;
    for (const char digit : hex) {
        const int value = hexDigitValue(digit);
        // One character that is no hex digit discards the whole field, as a share counted from the
        // rest would be wrong.
        if (value < 0) {
            return std::nullopt;
        }
        set += static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(value)));
    }
    // The field is padded to whole bytes, so its length can overstate the pieces: "ffc0" has 10
    // bits set, which is 1000 for 10 pieces but 625 when all 16 bits count. The divisor is never
    // 0, because an empty field has already returned.
    const std::uint64_t pieces = numPieces > 0 ? numPieces : hex.size() * 4;
    // Capping the set bits at the piece count keeps the result within 1000. Multiplying comes
    // before the division, which rounds down: 1 piece of 3 gives 333.
    return static_cast<int>(std::min<std::uint64_t>(set, pieces) * 1000 / pieces);
}

std::string DownloadDetails::clientOf(const std::string& percentEncodedPeerId) {
    // Decoded first, because the checks below compare characters at fixed positions and an escape
    // such as %2D would shift them.
    const std::string id = percentDecoded(percentEncodedPeerId);
    // aria2 itself: "A2-1-37-0-" and random bytes.
    if (id.rfind("A2-", 0) == 0) {
        // The version runs up to the first character that is neither digit nor dash. For
        // "A2-1-37-0-" followed by a letter, end is 10 and the text taken is "1-37-0-"; dropping
        // the last dash and replacing the others gives "1.37.0".
        const std::size_t end = id.find_first_not_of("0123456789-", 3);
        std::string version = id.substr(3, end == std::string::npos ? end : end - 3);
        while (!version.empty() && version.back() == '-') {
            version.pop_back();
        }
        std::replace(version.begin(), version.end(), '-', '.');
        return version.empty() ? "aria2" : "aria2 " + version;
    }
    // The common "-XX1234-" form: two letters name the program.
    static const std::pair<std::string_view, const char*> kClients[] = {
        {"TR", "Transmission"},
        {"qB", "qBittorrent"},
        {"UT", "\u00B5Torrent"},
        {"UM", "\u00B5Torrent Mac"},
        {"UW", "\u00B5Torrent Web"},
        {"DE", "Deluge"},
        {"LT", "libtorrent"},
        {"lt", "rTorrent"},
        {"BC", "BitComet"},
        {"AZ", "Vuze"},
        {"BI", "BiglyBT"},
        {"KT", "KTorrent"},
        {"FD", "Free Download Manager"},
        {"XL", "Xunlei"},
        {"SD", "Thunder"},
        {"WW", "WebTorrent"},
        {"BT", "BitTorrent"},
    };
    // The length is tested before position 7 is read. In "-TR2940-" the dashes stand at 0 and 7,
    // the code "TR" at 1 and 2, and the four version characters between are ignored.
    if (id.size() >= 8 && id[0] == '-' && id[7] == '-') {
        const std::string_view code = std::string_view(id).substr(1, 2);
        // The comparison is case-sensitive, and has to be: "LT" and "lt" are different programs.
        for (const auto& [known, name] : kClients) {
            if (code == known) {
                return name;
            }
        }
    }
    return {};
}

}  // namespace vexel
