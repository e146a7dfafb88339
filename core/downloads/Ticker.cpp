// SPDX-License-Identifier: MIT
#include "core/downloads/Ticker.h"
#include <utility>

namespace vexel {

// Keeps the time of the last tick and a running flag, from which due() derives the next tick.
// run() calls the poll, then the jobs, and their results decide whether ticking goes on; resume()
// or dueNow() restarts it.
Ticker::Ticker(std::chrono::milliseconds interval) : m_interval(interval) {}

void Ticker::setStatusPoll(StatusPoll poll) {
    m_statusPoll = std::move(poll);
}

void Ticker::addJob(Job job) {
    m_jobs.push_back(std::move(job));
}

void Ticker::setWakeUp(std::function<void()> wakeUp) {
    m_wakeUp = std::move(wakeUp);
}

void Ticker::wake() {
    // Touches no tick state, which belongs to the runner's thread; without a callback this does
    // nothing.
    if (m_wakeUp) {
        m_wakeUp();
    }
}

void Ticker::start(Clock::time_point now) {
    m_running = true;
    m_lastTick = now;
}

Ticker::Clock::time_point Ticker::due() const {
    return m_running ? m_lastTick + m_interval : Clock::time_point::max();
}

void Ticker::resume(Clock::time_point now) {
    // A running ticker keeps its pace, so repeated calls cannot bring ticks closer together.
    if (!m_running) {
        m_running = true;
        m_lastTick = now - m_interval;
    }
}

void Ticker::dueNow(Clock::time_point now) {
    m_running = true;
    m_lastTick = now - m_interval;
}

void Ticker::run(Clock::time_point now) {
    if (!m_running || now < due()) {
        return;
    }
    bool more = m_statusPoll ? m_statusPoll() : true;
    for (const Job& job : m_jobs) {
        // Every job gets its step, whatever the others say.
        more = job() || more;
    }
    // Counted from `now`, not from the due time, so a late tick is not followed by a burst of
    // catch-up ticks.
    m_lastTick = now;
    m_running = more;
}

}  // namespace vexel
