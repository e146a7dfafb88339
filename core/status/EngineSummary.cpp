// SPDX-License-Identifier: MIT
#include "core/status/EngineSummary.h"
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/TextTrim.h"
#include "base/Translator.h"
#include "core/status/FormatSpeed.h"

namespace vexel {

namespace {

// Builds plain status texts for the engines. engineSummary() joins one summaryLine() per entry
// with line feeds and sets a detail under its engine, while totalsLine() fills a translated
// template with one engine's figures. Speeds lose their padding in both.
std::string summaryLine(const EngineSummaryEntry& engine) {
    const std::string mark = engine.current ? "\u25B8 " : "";
    if (engine.state != EngineState::Online) {
        return mark + engine.name + ": " + translate(engineStateKey(engine.state));
    }
    const std::string speed = std::string(trimmedOf(engine.speedText, " "));
    // An online engine whose speed text is empty once trimmed shows the text of its state instead.
    return mark + engine.name + ": " +
           (speed.empty() ? translate(engineStateKey(engine.state)) : speed);
}

}  // namespace

std::string engineSummary(const std::vector<EngineSummaryEntry>& engines) {
    std::string text;
    for (const EngineSummaryEntry& engine : engines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += summaryLine(engine);
        if (!engine.detail.empty()) {
            text += "\n  " + engine.detail;
        }
    }
    return text;
}

std::string totalsLine(const GlobalStatus& status) {
    std::string text = translate("totals_line");
    const std::pair<const char*, std::string> values[] = {
        {"{down}", trimmedSpeed(static_cast<std::int64_t>(status.downloadSpeed))},
        {"{up}", trimmedSpeed(static_cast<std::int64_t>(status.uploadSpeed))},
        {"{active}", std::to_string(status.numActive)},
        {"{waiting}", std::to_string(status.numWaiting)},
    };
    for (const auto& [mark, value] : values) {
        // Only the first occurrence of a mark is replaced, and a mark the translation lacks is
        // skipped, so a translation may reorder the marks or leave some out.
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) {
            text.replace(at, std::string_view(mark).size(), value);
        }
    }
    return text;
}

std::string trimmedSpeed(std::int64_t bytesPerSecond) {
    // A negative speed becomes a huge unsigned value, for which FormatSpeed() gives the empty
    // text.
    return std::string(trimmedOf(FormatSpeed(static_cast<std::uint64_t>(bytesPerSecond)), " "));
}

}  // namespace vexel
