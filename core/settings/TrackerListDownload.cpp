// SPDX-License-Identifier: MIT
#include "core/settings/TrackerListDownload.h"

namespace vexel {

// Hands each fetch to a worker thread that uses this object's members, so the destructor stops and
// joins it before they go.
TrackerListDownload::TrackerListDownload(std::string caFile) : m_fetcher(std::move(caFile)) {}

TrackerListDownload::~TrackerListDownload() {
    stop();
}

void TrackerListDownload::start(const std::string& url, Done done) {
    // Waits for a running transfer to end by itself; only stop() cancels one.
    join();
    m_cancel = false;
    m_thread =
        std::thread([this, url, done = std::move(done)] { done(m_fetcher.fetch(url, &m_cancel)); });
}

void TrackerListDownload::stop() {
    m_cancel = true;
    join();
}

void TrackerListDownload::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace vexel
