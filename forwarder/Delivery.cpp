// SPDX-License-Identifier: MIT
#include "forwarder/Delivery.h"
#include <chrono>
#include <thread>
#include <utility>

#include "base/Translator.h"
#include "core/handover/HandOverRecord.h"

namespace vexel {

namespace {

// How long a main program that is starting gets to open its socket.
constexpr std::chrono::seconds kStartTimeLimit{10};
constexpr std::chrono::milliseconds kRetryInterval{10};
// The main program holds this file in its runtime folder locked while it runs.
constexpr const char* kInstanceLockName = "vexel.lock";

HandOverClient::Result sendTarget(const HandOverClient& client, const HandOverTarget& target) {
    switch (target.kind) {
        case HandOverTarget::Kind::Link:
            return client.sendLink(target.text);
        case HandOverTarget::Kind::Download:
            return client.sendDownload(target.text);
        default:
            return client.send(target.text);
    }
}

// Keeps trying until the socket accepts or the time is up. Gives up early when
// the copy we started has ended and no other copy runs.
HandOverClient::Result waitAndSend(const HandOverClient& client, const HandOverTarget& target,
                                   const std::string& lockPath, MainProgram* started) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeLimit;
    for (;;) {
        const HandOverClient::Result result = sendTarget(client, target);
        if (result != HandOverClient::Result::NoReceiver) {
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return result;
        }
        if (started != nullptr && started->startedProcessEnded() &&
            !MainProgram::running(lockPath)) {
            return result;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

}  // namespace

Delivery::Delivery(const std::string& runtimeFolder, std::string ownExecutable)
    // Without a private runtime folder neither side has a socket or a lock.
    : m_client(runtimeFolder.empty() ? std::string()
                                     : runtimeFolder + "/" + std::string(kHandOverSocketName)),
      m_lockPath(runtimeFolder.empty() ? std::string() : runtimeFolder + "/" + kInstanceLockName),
      m_ownExecutable(std::move(ownExecutable)) {}

std::string Delivery::handOver(const HandOverTarget& target) {
    HandOverClient::Result result = sendTarget(m_client, target);
    if (result == HandOverClient::Result::NoReceiver && !m_gaveUp) {
        if (MainProgram::running(m_lockPath)) {
            // Still starting, or stuck: give it the same time as a fresh start.
            result = waitAndSend(m_client, target, m_lockPath, nullptr);
        } else if (m_program.start(m_ownExecutable)) {
            result = waitAndSend(m_client, target, m_lockPath, &m_program);
        }
        m_gaveUp = result == HandOverClient::Result::NoReceiver;
    }
    switch (result) {
        case HandOverClient::Result::Accepted:
            return {};
        case HandOverClient::Result::NoReceiver:
            if (MainProgram::running(m_lockPath)) {
                return translate("open_window_not_found");
            }
            break;
        case HandOverClient::Result::NoAnswer:
            return translate("open_no_answer");
        case HandOverClient::Result::Refused:
            break;
    }
    return translate("open_send_failed");
}

}  // namespace vexel
