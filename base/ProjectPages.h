// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// The project's pages, shipped as local HTML files so they open offline.
enum class ProjectPage { Main, Tutorial, Feedback, ResourceNavigation };

// The page's file: in "pages/" next to the executable, else in the installed
// data folder.
std::string projectPagePath(ProjectPage page, const std::string& exeDir);

}  // namespace vexel
