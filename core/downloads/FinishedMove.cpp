// SPDX-License-Identifier: MIT
#include "core/downloads/FinishedMove.h"
#include <filesystem>
#include <system_error>

#include "base/AppPaths.h"
#include "base/Logger.h"

namespace vexel {

namespace {

namespace fs = std::filesystem;

// Moves the files of a finished download to another folder in three steps. planFinishedMove only
// reads the status and gives the moves, moveFinishedFiles carries them out and gives the paths
// really used, and statusAfterMove writes those paths into the status. The order of files has to
// stay the same through all three, since the last step pairs paths with files by position.
std::string stringMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Null, an empty array and an empty object count as absent, so an empty "followedBy" does not
// block a move.
bool hasMember(const nlohmann::json& status, const char* name) {
    const auto found = status.find(name);
    return found != status.end() && !found->is_null() && !found->empty();
}

// `path`, or the first of "stem.1.ext", "stem.2.ext", ... that is free.
fs::path freePath(const fs::path& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    if (!fs::exists(fs::symlink_status(path, ignored))) {
        return path;
    }
    for (int n = 1;; ++n) {
        // Starts from the original path each round, so numbers do not pile up. Only the last
        // extension is split off: "a.tar.gz" becomes "a.tar.1.gz".
        fs::path candidate = path;
        candidate.replace_filename(path.stem().string() + "." + std::to_string(n) +
                                   path.extension().string());
        if (!fs::exists(fs::symlink_status(candidate, ignored))) {
            return candidate;
        }
    }
}

bool moveOne(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) {
        return true;
    }
    // Only a move across file systems is worth a copy; other errors end here with the source in
    // place.
    if (error != std::errc::cross_device_link) {
        logLine("Category move error: " + from.string() + ": " + error.message());
        return false;
    }
    const fs::path part = to.string() + ".vexel-part";
    if (!fs::copy_file(from, part, fs::copy_options::none, error)) {
        logLine("Category move error: " + from.string() + ": " + error.message());
        fs::remove(part, error);
        return false;
    }
    // The copy lies beside its final name, so this rename stays within one file system.
    fs::rename(part, to, error);
    if (error) {
        logLine("Category move error: " + to.string() + ": " + error.message());
        fs::remove(part, error);
        return false;
    }
    // The source goes last, once the full copy bears its final name.
    fs::remove(from, error);
    return true;
}

}  // namespace

std::vector<FileMove> planFinishedMove(const nlohmann::json& status, const std::string& folder) {
    if (!status.is_object() || folder.empty() || stringMember(status, "status") != "complete" ||
        hasMember(status, "bittorrent") || hasMember(status, "followedBy")) {
        return {};
    }
    // Trailing slashes would make equal folders compare as different and upset the length
    // arithmetic below.
    const std::string dir = withoutTrailingSlashes(stringMember(status, "dir"));
    const std::string target = withoutTrailingSlashes(folder);
    const auto files = status.find("files");
    if (dir.empty() || dir == target || files == status.end() || !files->is_array()) {
        return {};
    }
    std::vector<FileMove> moves;
    for (const nlohmann::json& file : *files) {
        const std::string path = file.is_object() ? stringMember(file, "path") : std::string();
        // One file outside `dir` cancels the whole plan, so a download is not planned in halves.
        if (path.size() <= dir.size() + 1 || !path.starts_with(dir + "/")) {
            return {};
        }
        // The rest of the path keeps its leading slash: with dir "/d" and target "/t", "/d/a/x"
        // gives "/t" + "/a/x".
        moves.push_back({path, target + path.substr(dir.size())});
    }
    return moves;
}

std::optional<std::vector<std::string>> moveFinishedFiles(const std::vector<FileMove>& moves) {
    std::vector<std::string> moved;
    for (const FileMove& move : moves) {
        const fs::path to(move.to);
        if (!makeDirectories(to.parent_path().string(), 0755)) {
            logLine("Category move error: cannot make " + to.parent_path().string());
            return std::nullopt;
        }
        // Looked up just before each move, so two files bound for the same name get different
        // ones: the second sees the first already there.
        const fs::path free = freePath(to);
        if (!moveOne(move.from, free)) {
            return std::nullopt;
        }
        moved.push_back(free.string());
    }
    return moved;
}

nlohmann::json statusAfterMove(nlohmann::json status, const std::string& folder,
                               const std::vector<std::string>& movedPaths) {
    status["dir"] = withoutTrailingSlashes(folder);
    auto& files = status["files"];
    // Stops at the shorter list, so files without a moved path keep the old one.
    for (std::size_t i = 0; i < movedPaths.size() && i < files.size(); ++i) {
        files[i]["path"] = movedPaths[i];
    }
    return status;
}

}  // namespace vexel
