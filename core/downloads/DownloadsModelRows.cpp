// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadsModelRows.h"
#include <charconv>

namespace vexel {

namespace {

// How many waiting and stopped downloads one refresh asks for at most.
constexpr int kListLimit = 100000;

// The engine sends numbers as strings; a missing or broken one counts 0.
std::uint64_t number(const nlohmann::json& status, const char* key) {
    // A key that is absent and a status that is not a JSON object both end up here as the end
    // iterator, so neither throws.
    const auto it = status.find(key);
    if (it == status.end()) {
        return 0;
    }
    // A plain JSON number is taken as well as a string; a negative or fractional one fails both
    // type checks and gives 0.
    if (it->is_number_unsigned()) {
        return it->get<std::uint64_t>();
    }
    if (!it->is_string()) {
        return 0;
    }
    const std::string& text = it->get_ref<const std::string&>();
    std::uint64_t value = 0;
    // The whole string has to be digits: "120" gives 120, while "12x" stops before the end, "-5"
    // and "" do not parse, and a value past 64 bits reports out of range. Those four all give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

// Clamps rather than casts, so 4294967296 becomes 4294967295 and does not wrap round to 0.
std::uint32_t smallNumber(const nlohmann::json& status, const char* key) {
    const std::uint64_t value = number(status, key);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// A missing member, a wrong-typed one and an empty string look the same to the caller. The checks
// here for a gid, a name or a path therefore test only for empty.
std::string text(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return {};
    }
    return it->get<std::string>();
}

// The match is exact and case-sensitive. A word not in the table, or the empty text of a missing
// "status", gives Unknown.
DownloadState stateOf(const std::string& status) {
    static const std::pair<const char*, DownloadState> kStates[] = {
        {"active", DownloadState::Active}, {"waiting", DownloadState::Waiting},
        {"paused", DownloadState::Paused}, {"complete", DownloadState::Complete},
        {"error", DownloadState::Error},   {"removed", DownloadState::Removed},
    };
    for (const auto& [name, state] : kStates) {
        if (status == name) {
            return state;
        }
    }
    return DownloadState::Unknown;
}

// "a/b.iso" gives "b.iso", a text without a slash comes back whole, and one that ends in a slash
// gives an empty string, which nameOf has to handle.
std::string lastPathPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first file of a status, or nullptr.
const nlohmann::json* firstFile(const nlohmann::json& status) {
    // The pointer given back points into `status` itself, so it is good only while that object
    // lives and is not changed.
    const auto files = status.find("files");
    if (files == status.end() || !files->is_array() || files->empty() ||
        !files->front().is_object()) {
        return nullptr;
    }
    return &files->front();
}

// Only the first entry of "uris" is looked at; an empty list or an entry of another type gives an
// empty link.
std::string firstLink(const nlohmann::json& file) {
    const auto uris = file.find("uris");
    if (uris != file.end() && uris->is_array() && !uris->empty() && uris->front().is_object()) {
        return text(uris->front(), "uri");
    }
    return {};
}

// A torrent's own name; else the first file's name, or the end of its first
// link while the engine has not named the file yet.
std::string nameOf(const nlohmann::json& status) {
    // Each level is checked for being an object before it is searched. A torrent without a usable
    // info name falls through to the file-based names below.
    const auto bittorrent = status.find("bittorrent");
    if (bittorrent != status.end() && bittorrent->is_object()) {
        const auto info = bittorrent->find("info");
        if (info != bittorrent->end() && info->is_object()) {
            const std::string name = text(*info, "name");
            if (!name.empty()) {
                return name;
            }
        }
    }
    const nlohmann::json* first = firstFile(status);
    if (first == nullptr) {
        return {};
    }
    const std::string path = text(*first, "path");
    if (!path.empty()) {
        return lastPathPart(path);
    }
    const std::string uri = firstLink(*first);
    const std::string last = lastPathPart(uri);
    // A link ending in a slash has no last part, so the whole link serves as the name. The result
    // is still empty when there is no link either, and fromStatus then puts in the gid.
    return last.empty() ? uri : last;
}

}  // namespace

int DownloadRow::progressPerMille() const {
    return progressPerMille(totalLength, completedLength);
}

int DownloadRow::progressPerMille(std::uint64_t totalLength, std::uint64_t completedLength) {
    // Guards the division below.
    if (totalLength == 0) {
        return 0;
    }
    // The cap keeps the result within 0 to 1000 even if more bytes are reported than the total.
    const std::uint64_t done = completedLength > totalLength ? totalLength : completedLength;
    // Multiplying first keeps the fraction: 1 of 3 bytes gives 1000 / 3 = 333. As the division
    // rounds down, 1000 appears only when all bytes are there.
    return static_cast<int>(done * 1000 / totalLength);
}

std::optional<std::uint64_t> DownloadRow::secondsLeft() const {
    return secondsLeft(totalLength, completedLength, downloadSpeed);
}

std::optional<std::uint64_t> DownloadRow::secondsLeft(std::uint64_t totalLength,
                                                      std::uint64_t completedLength,
                                                      std::uint64_t downloadSpeed) {
    // An unknown size comes as 0, as does the speed of a stalled download; the second would also
    // divide by zero.
    if (totalLength == 0 || downloadSpeed == 0) {
        return std::nullopt;
    }
    // The lengths are unsigned, so subtracting a larger completedLength would wrap to a huge
    // number. With 1000 total, 100 done and a speed of 400, 900 remain: 2 full seconds and a rest,
    // so 3.
    const std::uint64_t remaining =
        completedLength >= totalLength ? 0 : totalLength - completedLength;
    // Rounded up: "0 s" only once it is done.
    const std::uint64_t seconds = remaining / downloadSpeed + (remaining % downloadSpeed != 0);
    // The limit is 8640000 seconds; exactly that many still counts as known.
    if (seconds > kMaxSecondsLeft) {
        return std::nullopt;
    }
    return seconds;
}

// These names have to agree with the ones fromStatus reads: a member left out here is absent from
// the answer and quietly becomes 0 or empty in the row.
nlohmann::json DownloadsModelRows::statusKeys() {
    return {"gid",           "status",      "totalLength", "completedLength",
            "downloadSpeed", "uploadSpeed", "errorCode",   "errorMessage",
            "dir",           "files",       "bittorrent",  "connections",
            "numSeeders"};
}

nlohmann::json DownloadsModelRows::refreshCalls() {
    // Only the first of the active calls is used, so the global counts are left out and the answer
    // holds nothing but lists. The order of calls matters, since fromMulticall gives the rows in
    // the order of the answers.
    nlohmann::json calls = nlohmann::json::array({activeCalls().front()});
    for (nlohmann::json& call : listCalls()) {
        calls.push_back(std::move(call));
    }
    return calls;
}

nlohmann::json DownloadsModelRows::activeCalls() {
    // The explicit array() calls keep "params" a list even when it holds a single element or none.
    return nlohmann::json::array({
        {{"methodName", "aria2.tellActive"}, {"params", nlohmann::json::array({statusKeys()})}},
        {{"methodName", "aria2.getGlobalStat"}, {"params", nlohmann::json::array()}},
    });
}

nlohmann::json DownloadsModelRows::listCalls() {
    const nlohmann::json keys = statusKeys();
    // Both calls start at offset 0 and take the same keys, so a row is built alike whichever list
    // it comes from.
    return nlohmann::json::array({
        {{"methodName", "aria2.tellWaiting"}, {"params", {0, kListLimit, keys}}},
        {{"methodName", "aria2.tellStopped"}, {"params", {0, kListLimit, keys}}},
    });
}

// Copes with the answers to refreshCalls, activeCalls and listCalls alike. The global counts come
// wrapped as an object, not a list, so the check in the loop passes over them.
std::vector<DownloadRow> DownloadsModelRows::fromMulticall(const nlohmann::json& result) {
    std::vector<DownloadRow> rows;
    if (!result.is_array()) {
        return rows;
    }
    for (const auto& answer : result) {
        // A list the engine answered is wrapped in a one-element array; a
        // refused one is a fault object.
        if (!answer.is_array() || answer.empty() || !answer.front().is_array()) {
            continue;
        }
        for (const auto& status : answer.front()) {
            // One bad entry is skipped on its own and the rest of its list is still used.
            if (!status.is_object() || text(status, "gid").empty()) {
                continue;
            }
            rows.push_back(fromStatus(status));
        }
    }
    return rows;
}

// Reads each member through the tolerant helpers above, so a broken member costs only its own
// field. Fields that do not come from the engine, such as category and finishedTime, keep their
// defaults.
DownloadRow DownloadsModelRows::fromStatus(const nlohmann::json& status) {
    DownloadRow row;
    row.gid = text(status, "gid");
    row.name = nameOf(status);
    // The gid stands in as the name, so a row from fromMulticall, which requires a gid, has
    // something to show.
    if (row.name.empty()) {
        row.name = row.gid;
    }
    row.dir = text(status, "dir");
    row.state = stateOf(text(status, "status"));
    row.totalLength = number(status, "totalLength");
    row.completedLength = number(status, "completedLength");
    row.downloadSpeed = number(status, "downloadSpeed");
    row.uploadSpeed = number(status, "uploadSpeed");
    row.errorCode = text(status, "errorCode");
    row.errorMessage = text(status, "errorMessage");
    // Only the first file fills these two; a download of several files is represented by it. Both
    // stay empty when there is no file.
    if (const nlohmann::json* first = firstFile(status)) {
        row.filePath = text(*first, "path");
        row.link = firstLink(*first);
    }
    row.connections = smallNumber(status, "connections");
    row.numSeeders = smallNumber(status, "numSeeders");
    const auto bittorrent = status.find("bittorrent");
    // The mere presence of a "bittorrent" object marks a torrent, even before its info is known.
    row.isTorrent = bittorrent != status.end() && bittorrent->is_object();
    // The engine fetches a magnet's metadata as a download of its own under
    // a relative "[METADATA]<hash>" path; real files have absolute paths.
    row.isMetadata = row.isTorrent && row.filePath.starts_with("[METADATA]");
    return row;
}

bool DownloadsModelRows::matches(const DownloadRow& row, DownloadFilter filter) {
    return matches(row.state, filter);
}

bool DownloadsModelRows::matches(DownloadState state, DownloadFilter filter) {
    // Removed and Unknown downloads have no filter of their own and show only under All. A paused
    // one matches All, Waiting and Paused. Without a default case a compiler can warn when a new
    // filter is not handled.
    switch (filter) {
        case DownloadFilter::All:
            return true;
        case DownloadFilter::Active:
            return state == DownloadState::Active;
        case DownloadFilter::Waiting:
            return state == DownloadState::Waiting || state == DownloadState::Paused;
        case DownloadFilter::Finished:
            return state == DownloadState::Complete;
        case DownloadFilter::Failed:
            return state == DownloadState::Error;
        case DownloadFilter::Paused:
            return state == DownloadState::Paused;
    }
    // Reached only by a value outside the named filters.
    return false;
}

// The count and the speeds take in rows of all states; only `active` looks at the state.
DownloadTotals DownloadsModelRows::totals(const std::vector<DownloadRow>& rows) {
    DownloadTotals sums;
    sums.count = rows.size();
    for (const DownloadRow& row : rows) {
        if (row.state == DownloadState::Active) {
            ++sums.active;
        }
        sums.downloadSpeed += row.downloadSpeed;
        sums.uploadSpeed += row.uploadSpeed;
    }
    return sums;
}

}  // namespace vexel
