// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/status/RemoteEngineStatus.h"
#include "core/status/GlobalStatus.h"

namespace vexel {

// One engine as the floating window's tooltip lists it.
struct EngineSummaryEntry {
    std::string name;
    EngineState state = EngineState::Connecting;
    // The download speed as the window shows it; only said while online.
    std::string speedText;
    bool current = false;
    // A further line under the engine's, indented; empty for none.
    std::string detail{};
};

// One line per engine, the current one marked: "▸ NAS: 1.2 MB/s" while it is
// online, "NAS: wrong secret" while it is not. Texts in the chosen language.
std::string engineSummary(const std::vector<EngineSummaryEntry>& engines);

// The engine's totals in one line: "↓ 1.2MB/s ↑ 30KB/s · 2 active, 3 waiting".
std::string totalsLine(const GlobalStatus& status);

// A speed as FormatSpeed spells it, without the padding that centres it in
// the window.
std::string trimmedSpeed(std::int64_t bytesPerSecond);

}  // namespace vexel
