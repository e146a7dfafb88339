// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadFileRemoval.h"
#include <filesystem>
#include <system_error>

namespace vexel {

namespace fs = std::filesystem;

namespace {

// `path` below `dir`, both as the file system resolves them, so a link in
// between cannot lead out of the folder.
bool liesInside(const fs::path& dir, const fs::path& path) {
    std::error_code error;
    const fs::path realDir = fs::canonical(dir, error);
    if (error) {
        return false;
    }
    const fs::path realParent = fs::weakly_canonical(path.parent_path(), error);
    if (error) {
        return false;
    }
    const fs::path inside = (realParent / path.filename()).lexically_relative(realDir);
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

bool removeFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || fs::is_directory(status)) {
        return false;
    }
    return fs::remove(path, error);
}

// Parents of `path` up to `dir`, each removed while it is empty.
void removeEmptyParents(const fs::path& dir, fs::path path) {
    std::error_code error;
    const fs::path stop = dir.lexically_normal();
    for (path = path.parent_path(); path.lexically_normal() != stop && liesInside(dir, path);
         path = path.parent_path()) {
        if (!fs::is_empty(path, error) || error || !fs::remove(path, error)) {
            return;
        }
    }
}

}  // namespace

std::size_t DownloadFileRemoval::remove(const std::string& dir,
                                        const std::vector<std::string>& paths) {
    const fs::path folder(dir);
    if (dir.empty() || !folder.is_absolute()) {
        return 0;
    }
    std::size_t removed = 0;
    for (const std::string& text : paths) {
        const fs::path path = fs::path(text).lexically_normal();
        if (!path.is_absolute() || !liesInside(folder, path)) {
            continue;
        }
        removed += removeFile(path) ? 1 : 0;
        removeFile(fs::path(path.string() + ".aria2"));
        // A torrent of many files keeps one control file beside its folder.
        const fs::path top = folder / *path.lexically_relative(folder).begin();
        if (top != path) {
            removeFile(fs::path(top.string() + ".aria2"));
        }
        removeEmptyParents(folder, path);
    }
    return removed;
}

}  // namespace vexel
