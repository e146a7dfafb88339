// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vexel {

// How one download goes, as the user or the browser chose it. An empty text or
// a zero count leaves the engine's own default.
struct DownloadOptions {
    // The folder to save into: an absolute path.
    std::string folder;
    // A plain file name, never a path.
    std::string fileName;
    std::string referer;
    std::string userAgent;
    // The Cookie header's value.
    std::string cookie;
    int connectionsPerServer = 0;
    // When the download is to start (seconds since the epoch): it goes in
    // paused, and the request runner hands its gid to the start planner.
    // Not an engine option.
    std::optional<std::time_t> startAt;

    bool operator==(const DownloadOptions&) const = default;
};

// The most connections to one server the engine takes.
constexpr int kMaxConnectionsPerServer = 16;

// Why `options` cannot go to the engine, or nothing when they can: a file name
// that is a path, "." or "..", a relative folder, a header value holding a line
// break or another control character (which would add headers of its own), a
// count out of range.
std::optional<std::string> checkDownloadOptions(const DownloadOptions& options);

// The engine's option object for `options` (aria2's names: dir, out, referer,
// user-agent, header, max-connection-per-server); empty when all are default.
// Only for options checkDownloadOptions found sound.
nlohmann::json engineOptions(const DownloadOptions& options);

// The options of a hand-over record's JSON object ("referer", "cookie",
// "userAgent", "fileName"): members of another type, or unknown ones, make it
// nothing.
std::optional<DownloadOptions> optionsFromHandOver(const nlohmann::json& object);

}  // namespace vexel
