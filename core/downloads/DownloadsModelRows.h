// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

// The states the engine reports for a download.
enum class DownloadState { Active, Waiting, Paused, Complete, Error, Removed, Unknown };

// A stopped download is only a result left in the engine's list.
inline bool isStopped(DownloadState state) {
    return state == DownloadState::Complete || state == DownloadState::Error ||
           state == DownloadState::Removed;
}

// Which downloads the list shows. Waiting takes in the paused ones too, as
// the engine's waiting list does; Paused shows only those.
enum class DownloadFilter { All, Active, Waiting, Finished, Failed, Paused };

// Past about a hundred days "time left" says nothing any more.
constexpr std::uint64_t kMaxSecondsLeft = 100ULL * 24 * 3600;

// One download as the list shows it.
struct DownloadRow {
    std::string gid;
    std::string name;
    std::string dir;
    DownloadState state = DownloadState::Unknown;
    std::uint64_t totalLength = 0;
    std::uint64_t completedLength = 0;
    std::uint64_t downloadSpeed = 0;
    std::uint64_t uploadSpeed = 0;
    std::string errorCode;
    std::string errorMessage;
    // The first file's path and its first link, when the engine knows (with
    // initialisers, so tables of rows may leave them out).
    std::string filePath{};
    std::string link{};
    // The id of its category (see CategoryList); empty when none was kept.
    std::string category{};
    // Seconds since the epoch when Vexel's history recorded it; else 0.
    std::int64_t finishedTime = 0;
    // Shown from Vexel's history: the engine no longer lists it.
    bool fromHistory = false;
    // Open connections (for a torrent: its peers) and, of those, seeders.
    std::uint32_t connections = 0;
    std::uint32_t numSeeders = 0;
    bool isTorrent = false;
    // The metadata of a magnet link: a step before the torrent itself.
    bool isMetadata = false;

    // Done share in per mille; 0 while the size is unknown.
    int progressPerMille() const;
    // Seconds to go at the current speed; nothing while the size or the
    // speed is unknown, or when it would take longer than kMaxSecondsLeft.
    std::optional<std::uint64_t> secondsLeft() const;
    // The same of any sizes and speed.
    static int progressPerMille(std::uint64_t totalLength, std::uint64_t completedLength);
    static std::optional<std::uint64_t> secondsLeft(std::uint64_t totalLength,
                                                    std::uint64_t completedLength,
                                                    std::uint64_t downloadSpeed);

    bool operator==(const DownloadRow&) const = default;
};

// The sums the status bar shows.
struct DownloadTotals {
    std::size_t count = 0;
    std::size_t active = 0;
    std::uint64_t downloadSpeed = 0;
    std::uint64_t uploadSpeed = 0;
};

// Turns the engine's answers into the rows of the downloads list. Needs no
// window, so it also runs on the refresh thread.
class DownloadsModelRows {
public:
    // The members each list asks for: the rest of a status is not shown.
    static nlohmann::json statusKeys();
    // The one system.multicall of a full refresh: active, waiting, stopped.
    static nlohmann::json refreshCalls();
    // What a refresh asks every time: the active downloads, then the
    // engine's counts (aria2.getGlobalStat), which move when the other
    // lists do.
    static nlohmann::json activeCalls();
    // The waiting and stopped lists.
    static nlohmann::json listCalls();

    // The rows of a refresh answer (the multicall's result array). Lists
    // the engine refused, and entries without a gid, give no rows.
    static std::vector<DownloadRow> fromMulticall(const nlohmann::json& result);
    // One row of one status object; members may be missing or wrong-typed.
    static DownloadRow fromStatus(const nlohmann::json& status);

    static bool matches(const DownloadRow& row, DownloadFilter filter);
    static bool matches(DownloadState state, DownloadFilter filter);
    static DownloadTotals totals(const std::vector<DownloadRow>& rows);
};

}  // namespace vexel
