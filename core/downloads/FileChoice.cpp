// SPDX-License-Identifier: MIT
#include "core/downloads/FileChoice.h"

namespace vexel {

namespace {

// Turns an engine status into the list of files a user can pick from, and the picked indexes back
// into the engine's option text. Both directions rest on the file order staying as the engine gave
// it. A length that is missing or cannot be read counts as 0, so the file is still listed.
std::uint64_t lengthOf(const nlohmann::json& file) {
    const auto length = file.find("length");
    if (length == file.end() || !length->is_string()) {
        return 0;
    }
    try {
        return std::stoull(length->get<std::string>());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::optional<FileChoice> fileChoiceFromStatus(const std::string& gid,
                                               const nlohmann::json& status) {
    if (!status.is_object() || !status.contains("files") || !status["files"].is_array()) {
        return std::nullopt;
    }
    std::string dir = status.value("dir", std::string());
    // The closing slash makes the prefix test stop at a folder border: "/a/b/" does not match
    // "/a/bc/x".
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    FileChoice choice;
    choice.gid = gid;
    for (const auto& file : status["files"]) {
        // Skipping a bad entry would shift the index of each file after it, so the whole choice is
        // given up.
        if (!file.is_object()) {
            return std::nullopt;
        }
        std::string path = file.value("path", std::string());
        if (!dir.empty() && path.starts_with(dir)) {
            path.erase(0, dir.size());
        }
        choice.files.push_back({std::move(path), lengthOf(file)});
    }
    return choice;
}

std::string selectFileValue(const std::vector<int>& indexes) {
    std::string value;
    for (const int index : indexes) {
        value += (value.empty() ? "" : ",") + std::to_string(index);
    }
    return value;
}

}  // namespace vexel
