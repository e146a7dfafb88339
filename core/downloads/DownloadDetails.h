// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vexel {

class RpcClient;

// One file of a download, from aria2.getFiles.
struct DownloadFile {
    // The engine's 1-based index; 0 when it sent none.
    int index = 0;
    std::string path;
    std::uint64_t length = 0;
    std::uint64_t completedLength = 0;
    // False for a torrent's file the user left out.
    bool selected = true;
    std::vector<std::string> uris{};

    bool operator==(const DownloadFile&) const = default;
};

// One peer of a torrent, from aria2.getPeers.
struct DownloadPeer {
    std::string ip;
    int port = 0;
    std::uint64_t downloadSpeed = 0;
    std::uint64_t uploadSpeed = 0;
    bool seeder = false;
    // The share of the pieces it has, in per mille, from its bitfield;
    // nothing when it sent none.
    std::optional<int> progressPerMille{};
    // The program it runs, read from its peer id; empty when unknown.
    std::string client{};

    bool operator==(const DownloadPeer&) const = default;
};

// What the details pane shows of the selected download: its files and, for a
// torrent, its peers. Built from one system.multicall; no window needed.
struct DownloadDetails {
    std::string gid;
    std::vector<DownloadFile> files;
    std::vector<DownloadPeer> peers;
    // False for a download that is no torrent (or when the engine refused
    // getPeers): there is no peer list to show at all.
    bool hasPeers = false;

    bool operator==(const DownloadDetails&) const = default;

    // getFiles, getPeers and the torrent status of `gid` (piece count and
    // whether it is one), in one multicall.
    static nlohmann::json calls(const std::string& gid);
    // The details of that multicall's result array. A refused call gives no
    // entries of its kind; the others still come through.
    static DownloadDetails fromMulticall(const std::string& gid, const nlohmann::json& result);
    // Asks the engine; empty details when it did not answer.
    static DownloadDetails fetch(RpcClient& rpc, const std::string& gid);

    // Entries of getFiles' and getPeers' results; members may be missing or
    // wrong-typed, entries that are no objects are skipped.
    static std::vector<DownloadFile> filesOf(const nlohmann::json& files);
    static std::vector<DownloadPeer> peersOf(const nlohmann::json& peers,
                                             std::uint64_t numPieces = 0);
    // Per mille of set bits in a hex bitfield of `numPieces` pieces (0: all
    // bits of the field count); nothing for an empty or broken field.
    static std::optional<int> bitfieldPerMille(const std::string& hex, std::uint64_t numPieces);
    // The client of a percent-encoded peer id ("-TR2940-..." is Transmission);
    // empty when the id names none this knows.
    static std::string clientOf(const std::string& percentEncodedPeerId);
};

}  // namespace vexel
