// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// What one command-line argument of `vexel-open` is handed over as: a local
// .torrent or .metalink path, a link, or nothing (with the reason). The
// browser's links, with what the browser knew of them, go as a Download.
struct HandOverTarget {
    enum class Kind { Path, Link, Download, Invalid };

    Kind kind = Kind::Invalid;
    // The absolute path, the link as given, a Download record's JSON object,
    // or for Invalid why it is not taken, in the chosen language.
    std::string text;

    // Sorts `argument`: links of the schemes the receiver takes stay as they
    // are; a file URI as launchers pass it with %U ("file:///..." or
    // "file://localhost/...") is percent-decoded to its path; a path is made
    // absolute against `workingFolder`, since the main program does not share
    // it. Paths must name .torrent or .metalink files.
    static HandOverTarget of(const std::string& argument, const std::string& workingFolder);
};

}  // namespace vexel
