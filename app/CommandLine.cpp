// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"
#include <array>
#include <string_view>

namespace vexel {

namespace {

// Qt's own options, which QApplication takes from the command line; the
// session manager restarts a program with -session.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath",
    "-platformtheme",   "-plugin",
    "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle",    "-display",
    "-style",           "-stylesheet",
    "-session",         "-name",
    "-title",           "-geometry"};
// These stand alone, so parse() skips one argument for them and not two.
constexpr std::array<std::string_view, 5> kQtFlags = {"-reverse", "-nograb", "-dograb", "-sync",
                                                      "-widgetcount"};

// Compares whole arguments, case included. The array length is deduced, so the lists of 14 and 5
// names share this one function.
template <std::size_t N>
bool isOneOf(std::string_view argument, const std::array<std::string_view, N>& names) {
    for (const std::string_view name : names) {
        if (argument == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads from left to right and stops at the first argument that decides the action: "--help --bad"
// gives Help, while "--bad --help" gives Unknown. Index 0 is skipped because it holds the program
// name.
CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.action = Action::Help;
            return line;
        }
        if (argument == "--version") {
            line.action = Action::Version;
            return line;
        }
        // Written into the autostart entry.
        if (argument == "-auto" || isOneOf(argument, kQtFlags)) {
            continue;
        }
        // Steps over the value too, so it is not judged as an option: in "-title --help" the
        // second word is the title. An option that comes last has no value and falls through to
        // Unknown.
        if (isOneOf(argument, kQtOptionsWithValue) && i + 1 < argc) {
            ++i;
            continue;
        }
        line.action = Action::Unknown;
        line.unknown = argument;
        return line;
    }
    // Reached when every argument was skipped or there were none; the action is then still Run.
    return line;
}

// The options are listed by hand, so a change in parse() must be repeated here.
std::string usageText() {
    return "Usage: vexel [OPTION]...\n"
           "A download manager for the desktop: starts the aria2 engine and shows its speed\n"
           "in a small floating window, a tray icon and notifications.\n"
           "\n"
           "  -auto        started by the desktop session (autostart)\n"
           "  -h, --help   show this help and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Qt's own options (-platform NAME, -display NAME, -session ID, ...) are passed\n"
           "to Qt. Starting vexel while it runs shows the running copy's window.\n"
           "\n"
           "Exit status: 0 when it ran and ended, or when another copy was already running;\n"
           "2 for an unknown option.\n";
}

}  // namespace vexel
