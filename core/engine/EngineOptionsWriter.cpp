// SPDX-License-Identifier: MIT
#include "core/engine/EngineOptionsWriter.h"
#include <utility>

#include "base/Logger.h"
#include "core/engine/ConfStore.h"
#include "core/rpc/RpcClient.h"

namespace vexel {

namespace {

// The value as the engine reported it: strings without JSON escaping, and no
// quotation marks, which the file format cannot carry.
std::string confValueText(const nlohmann::json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    std::erase(text, '"');
    return text;
}

}  // namespace

EngineOptionsWriter::EngineOptionsWriter(RpcClient& rpc, std::string confPath, bool developerMode,
                                         std::chrono::milliseconds interval)
    : m_rpc(rpc),
      m_confPath(std::move(confPath)),
      m_developerMode(developerMode),
      m_interval(interval) {}

void EngineOptionsWriter::writeIfChanged(Clock::time_point now) {
    if (!std::exchange(m_started, true)) {
        m_lastCheck = now;
        m_lastOptions = m_rpc.getGlobalOption();
        return;
    }
    if (now - m_lastCheck < m_interval) {
        return;
    }
    m_lastCheck = now;
    nlohmann::json options = m_rpc.getGlobalOption();
    // Null (no answer) never replaces what was seen, so the first answer
    // after an engine that was not up counts as a change.
    if (!options.is_null() && options != m_lastOptions) {
        m_lastOptions = std::move(options);
        write(m_lastOptions);
    }
}

bool EngineOptionsWriter::save() {
    const nlohmann::json options = m_rpc.getGlobalOption();
    if (options.is_null()) {
        return false;
    }
    return write(options);
}

bool EngineOptionsWriter::write(const nlohmann::json& live) {
    if (!live.is_object()) {
        return false;
    }
    nlohmann::json options = live;
    if (m_overrides) {
        const nlohmann::json overrides = m_overrides();
        if (overrides.is_object()) {
            options.update(overrides);
        }
    }
    const std::lock_guard guard(m_fileLock);
    ConfStore store(m_developerMode);
    store.load(m_confPath);
    for (const auto& [name, value] : options.items()) {
        if (!store.set(name, confValueText(value))) {
            logLine("aria2 warning(saveEngineOptions): option left out: " + name);
        }
    }
    return store.save(m_confPath) == 1;
}

}  // namespace vexel
