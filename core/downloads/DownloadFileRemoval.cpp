// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadFileRemoval.h"
#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kControlSuffix = ".aria2";

// The folder without a trailing separator, as lexically_relative wants it.
fs::path folderForm(fs::path folder) {
    folder = folder.lexically_normal();
    return folder.has_filename() ? folder : folder.parent_path();
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first name of `path` below `dir` when it lies there (a torrent's
// folder, or the file itself), else nothing.
fs::path topBelow(const fs::path& dir, const fs::path& path) {
    const fs::path inside = path.lexically_relative(folderForm(dir));
    if (inside.empty() || *inside.begin() == ".." || inside == ".") {
        return {};
    }
    return folderForm(dir) / *inside.begin();
}

// Closes the descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

}  // namespace

DownloadFileRemoval::DownloadFileRemoval(std::vector<std::string> folders) {
    for (std::string& folder : folders) {
        if (!folder.empty() && folder.front() == '/') {
            m_folders.push_back(std::move(folder));
        }
    }
}

DownloadFileRemoval::Place DownloadFileRemoval::placeOf(const std::string& path) const {
    const fs::path normal = fs::path(path).lexically_normal();
    if (!normal.is_absolute()) {
        return {};
    }
    for (const std::string& folder : m_folders) {
        std::error_code error;
        // The engine may name the folder as the user wrote it or as the
        // system resolves it (a download folder that is itself a link).
        const fs::path forms[] = {folderForm(folder), folderForm(fs::canonical(folder, error))};
        for (const fs::path& form : forms) {
            const fs::path inside = normal.lexically_relative(form);
            if (form.empty() || inside.empty() || inside == "." || *inside.begin() == "..") {
                continue;
            }
            Place place{form.string(), {}};
            for (const fs::path& step : inside) {
                place.steps.push_back(step.string());
            }
            return place;
        }
    }
    return {};
}

bool DownloadFileRemoval::written(const std::string& dir, const DownloadFile& file,
                                  bool finished) const {
    if (finished || file.completedLength > 0 || isRegularFile(file.path + kControlSuffix)) {
        return true;
    }
    // A torrent of several files keeps one control file beside its folder.
    const fs::path top = topBelow(dir, file.path);
    return !top.empty() && isRegularFile(top.string() + kControlSuffix);
}

RemovalPlan DownloadFileRemoval::plan(const std::string& dir,
                                      const std::vector<DownloadFile>& files, bool finished) const {
    RemovalPlan plan;
    for (const DownloadFile& file : files) {
        const std::string path = fs::path(file.path).lexically_normal().string();
        if (!fs::path(path).is_absolute() || !exists(path)) {
            continue;
        }
        const bool doomed = written(dir, file, finished) && removeEntry(path, false, true);
        (doomed ? plan.doomed : plan.kept).push_back(path);
    }
    return plan;
}

// Walks from the folder down without following a link, so nothing on the way
// can lead elsewhere.
int DownloadFileRemoval::openParent(const Place& place) {
    Descriptor at(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; i + 1 < place.steps.size() && at.get() >= 0; ++i) {
        at.reset(::openat(at.get(), place.steps[i].c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return at.release();
}

// A file (or a link, which is removed itself, never what it names) or a
// folder, reached from the folder without a link on the way.
bool DownloadFileRemoval::removeEntry(const std::string& path, bool folder, bool dryRun) const {
    const Place place = placeOf(path);
    if (place.steps.empty()) {
        return false;
    }
    const Descriptor at(openParent(place));
    const std::string& name = place.steps.back();
    struct stat info {};
    if (at.get() < 0 || ::fstatat(at.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    const bool fits =
        folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
    if (!fits || dryRun) {
        return fits;
    }
    // A folder goes only when empty: the system refuses any other.
    return ::unlinkat(at.get(), name.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

void DownloadFileRemoval::removeEmptyFolders(const std::string& dir,
                                             const std::string& path) const {
    const Place file = placeOf(path);
    if (file.steps.empty()) {
        return;
    }
    const Place home = placeOf(dir);
    // The download's own folder stays, and so does everything above it.
    std::size_t kept = 0;
    if (home.folder == file.folder && home.steps.size() < file.steps.size() &&
        std::equal(home.steps.begin(), home.steps.end(), file.steps.begin())) {
        kept = home.steps.size();
    }
    for (std::size_t depth = file.steps.size() - 1; depth > kept; --depth) {
        fs::path folder = file.folder;
        for (std::size_t i = 0; i < depth; ++i) {
            folder /= file.steps[i];
        }
        const bool chosen = std::any_of(m_folders.begin(), m_folders.end(), [&](const auto& each) {
            return folderForm(each) == folder;
        });
        if (chosen || !removeEntry(folder.string(), true, false)) {
            return;
        }
    }
}

std::size_t DownloadFileRemoval::remove(const std::string& dir, const RemovalPlan& plan) const {
    std::size_t removed = 0;
    for (const std::string& path : plan.doomed) {
        if (!removeEntry(path, false, false)) {
            continue;
        }
        ++removed;
        if (isRegularFile(path + kControlSuffix)) {
            removeEntry(path + kControlSuffix, false, false);
        }
        const fs::path top = topBelow(dir, path);
        if (!top.empty() && top != path && isRegularFile(top.string() + kControlSuffix)) {
            removeEntry(top.string() + kControlSuffix, false, false);
        }
        removeEmptyFolders(dir, path);
    }
    return removed;
}

}  // namespace vexel
