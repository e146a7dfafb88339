// SPDX-License-Identifier: MIT
#pragma once

#include "core/downloads/DownloadOptions.h"
#include "core/downloads/DownloadRequest.h"
#include "core/downloads/LinkBatch.h"

namespace vexel {

// Lines the user typed, pasted or dropped, added with `options`: their links
// go to `sink` as one batch, whose notice tells what became of every line,
// invalid ones included. False, and nothing queued, when no line is a link or
// an invalid one. `options` are checked already.
bool addLines(const LinkBatch& batch, const DownloadOptions& options, const RequestSink& sink);

}  // namespace vexel
