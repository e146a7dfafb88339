// SPDX-License-Identifier: MIT
#include "core/downloads/LinkBatch.h"
#include <optional>
#include <unordered_set>

#include "base/TextTrim.h"
#include "base/Translator.h"

namespace vexel {

namespace {

// Splits pasted text into lines, gives each a verdict and gathers the usable links, then words the
// counts for the user. A line passes through trimming, link parsing and the check for repeats, in
// that order. The newline is not among the blanks, as parse has already cut the text there.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The text for `key` with "{n}" replaced by `count`.
std::string countText(const std::string& key, int count) {
    std::string text = translatePlural(key, count);
    const std::size_t at = text.find("{n}");
    // A translation without the placeholder is used as it is; only the first "{n}" is replaced.
    if (at != std::string::npos) {
        text.replace(at, 3, std::to_string(count));
    }
    return text;
}

}  // namespace

BatchCounts& BatchCounts::operator+=(const BatchCounts& more) {
    links += more.links;
    invalid += more.invalid;
    repeated += more.repeated;
    added += more.added;
    alreadyThere += more.alreadyThere;
    refused += more.refused;
    return *this;
}

LinkBatch LinkBatch::parse(std::string_view text) {
    LinkBatch batch;
    std::unordered_set<std::string> seen;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Steps past the newline, or ends the loop after the last line. A final newline adds no
        // line: "a\n" gives one, "a\n\n" gives a second, blank one.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        LinkLine entry{std::string(trimmedBy(line, isBlank)), LineVerdict::Blank};
        if (!entry.text.empty()) {
            std::optional<DownloadLink> link = DownloadLink::from(entry.text);
            if (!link) {
                entry.verdict = LineVerdict::Invalid;
            } else if (!seen.insert(link->text()).second) {
                entry.verdict = LineVerdict::Repeated;
            } else {
                entry.verdict = LineVerdict::Link;
                batch.m_links.push_back(std::move(*link));
            }
        }
        // Blank and invalid lines are kept too, so m_lines matches the input line by line.
        batch.m_lines.push_back(std::move(entry));
    }
    return batch;
}

// Fills only what parsing can tell; added, alreadyThere and refused are not set here.
BatchCounts LinkBatch::counts() const {
    BatchCounts counts;
    for (const LinkLine& line : m_lines) {
        counts.links += line.verdict == LineVerdict::Link ? 1 : 0;
        counts.invalid += line.verdict == LineVerdict::Invalid ? 1 : 0;
        counts.repeated += line.verdict == LineVerdict::Repeated ? 1 : 0;
    }
    return counts;
}

std::string batchSummary(const BatchCounts& counts) {
    // The order here is the order shown. With 3 links and 1 invalid line, two parts are joined by
    // one dot and the zero counts are left out.
    const std::pair<const char*, int> parts[] = {
        {"batch_links", counts.links},
        {"batch_added", counts.added},
        {"batch_invalid", counts.invalid},
        {"batch_repeated", counts.repeated},
        {"batch_already_there", counts.alreadyThere},
        {"batch_refused", counts.refused},
    };
    std::string summary;
    for (const auto& [key, count] : parts) {
        if (count == 0) {
            continue;
        }
        if (!summary.empty()) {
            summary += " · ";
        }
        summary += countText(key, count);
    }
    return summary.empty() ? translate("batch_nothing") : summary;
}

}  // namespace vexel
