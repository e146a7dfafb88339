// SPDX-License-Identifier: MIT
#include "base/ProjectPages.h"

#include <sys/stat.h>

#include "base/AppPaths.h"

namespace vexel {

namespace {

// Turns a page into a file name and picks the folder to open it from. A regular file beside the
// executable wins; otherwise the installed path is returned without a check that it exists.
const char* fileName(ProjectPage page) {
    switch (page) {
        case ProjectPage::Main:
            return "index.html";
        case ProjectPage::Tutorial:
            return "tutorial.html";
        case ProjectPage::Feedback:
            return "feedback.html";
        case ProjectPage::ResourceNavigation:
            return "resources.html";
    }
    // Reached only by a value outside the listed enumerators.
    return "index.html";
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string projectPagePath(ProjectPage page, const std::string& exeDir) {
    // An empty exeDir gets no slash, which keeps the path relative instead of pointing at the
    // root.
    const std::string beside =
        exeDir + (exeDir.empty() || exeDir.back() == '/' ? "" : "/") + "pages/" + fileName(page);
    if (isFile(beside)) {
        return beside;
    }
    return installedDataRoot(exeDir) + "/vexel/pages/" + fileName(page);
}

}  // namespace vexel
