// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

enum class NoticeKind { Finished, Failed };

// A notice about one download, with what its actions need: the downloaded
// file or folder of a finished one (empty when the engine did not say).
struct DownloadNotice {
    NoticeKind kind = NoticeKind::Finished;
    std::string text;
    std::string path;
    int timeoutMs = 0;
};

}  // namespace vexel
