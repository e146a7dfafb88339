// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/downloads/DownloadLink.h"

namespace vexel {

// What became of the lines of one batch of links, as far as it is known: the
// dialog fills the first three, the worker the rest.
struct BatchCounts {
    // Links to be sent.
    int links = 0;
    int invalid = 0;
    // Lines that repeat an earlier line's link.
    int repeated = 0;
    int added = 0;
    // Links the engine already has.
    int alreadyThere = 0;
    int refused = 0;

    bool operator==(const BatchCounts&) const = default;
    BatchCounts& operator+=(const BatchCounts& more);
};

// The verdict on one line of pasted text.
enum class LineVerdict { Link, Blank, Invalid, Repeated };

struct LinkLine {
    // The line without white space at its ends.
    std::string text;
    LineVerdict verdict = LineVerdict::Blank;
};

// Pasted text taken apart into lines: each line that is a DownloadLink
// becomes one download, once.
class LinkBatch {
public:
    // Lines end at "\n" or "\r\n"; spaces and tabs around a line are dropped.
    // A line whose link (a thunder link unwrapped) came before is Repeated.
    static LinkBatch parse(std::string_view text);

    const std::vector<LinkLine>& lines() const { return m_lines; }
    // The links of the Link lines, in order.
    const std::vector<DownloadLink>& links() const { return m_links; }
    // links, invalid and repeated.
    BatchCounts counts() const;

private:
    std::vector<LinkLine> m_lines;
    std::vector<DownloadLink> m_links;
};

// The counts that are not zero in the user's language, as
// "3 added · 1 invalid line · 2 already there"; "nothing to add" when all are.
std::string batchSummary(const BatchCounts& counts);

}  // namespace vexel
