// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/downloads/DownloadOptions.h"
#include "core/downloads/DownloadRequest.h"
#include "core/downloads/LinkBatch.h"

namespace vexel {

// Lines the user typed, pasted or dropped, added with `options`: their links
// go to `sink` as one batch, whose notice tells what became of every line,
// invalid ones included. False, and nothing queued, when no line is a link or
// an invalid one. `options` are checked already. A `category` the user
// picked goes with every link; empty lets each decide its own.
bool addLines(const LinkBatch& batch, const DownloadOptions& options, const RequestSink& sink,
              const std::string& category = {});

}  // namespace vexel
