// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadIntake.h"

#include "core/downloads/BatchSubmission.h"

namespace vexel {

bool addLines(const LinkBatch& batch, const DownloadOptions& options, const RequestSink& sink) {
    const BatchCounts counts = batch.counts();
    if (counts.links + counts.invalid == 0) {
        return false;
    }
    sink(batchRequest(batch, options));
    return true;
}

}  // namespace vexel
