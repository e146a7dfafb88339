// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/engine/RemoteEngineStatus.h"

namespace vexel {

// One engine as the floating window's tooltip lists it.
struct EngineSummaryEntry {
    std::string name;
    EngineState state = EngineState::Connecting;
    // The download speed as the window shows it; only said while online.
    std::string speedText;
    bool current = false;
};

// One line per engine, the current one marked: "▸ NAS: 1.2 MB/s" while it is
// online, "NAS: wrong secret" while it is not. Texts in the chosen language.
std::string engineSummary(const std::vector<EngineSummaryEntry>& engines);

// A speed as FormatSpeed spells it, without the padding that centres it in
// the window.
std::string trimmedSpeed(std::int64_t bytesPerSecond);

}  // namespace vexel
