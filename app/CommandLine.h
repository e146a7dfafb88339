// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// What the program was asked to do on its command line, read before Qt starts
// so that --help and --version need no display.
struct CommandLine {
    enum class Action { Run, Help, Version, Unknown };

    Action action = Action::Run;
    // The first argument the program does not know, for the error line.
    std::string unknown;

    static CommandLine parse(int argc, char** argv);
};

// The usage text printed by --help, and to stderr after an unknown option.
std::string usageText();

}  // namespace vexel
