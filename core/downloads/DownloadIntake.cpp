// SPDX-License-Identifier: MIT
#include "core/downloads/DownloadIntake.h"

#include "core/downloads/BatchSubmission.h"

namespace vexel {

// Reads the batch's counts before building anything, so the sink is called at most once, and sets
// the category afterwards because batchRequest takes only the batch and the options.
bool addLines(const LinkBatch& batch, const DownloadOptions& options, const RequestSink& sink,
              const std::string& category) {
    const BatchCounts counts = batch.counts();
    if (counts.links + counts.invalid == 0) {
        return false;
    }
    AddBatch request = batchRequest(batch, options);
    request.category = category;
    sink(request);
    return true;
}

}  // namespace vexel
