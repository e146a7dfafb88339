// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string>

#include <malloc.h>

#include <QApplication>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/SignalExit.h"
#include "app/XWaylandChoice.h"
#include "base/Version.h"
#include "gui/FloatingWindow.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    // Every engine kept adds threads that each would get a malloc arena of
    // their own; two are plenty for what they allocate.
    mallopt(M_ARENA_MAX, 2);
    // Answered before Qt starts, so they need no display.
    const vexel::CommandLine commandLine = vexel::CommandLine::parse(argc, argv);
    switch (commandLine.action) {
        case vexel::CommandLine::Action::Version:
            std::printf("vexel %.*s\n", static_cast<int>(vexel::kVersion.size()),
                        vexel::kVersion.data());
            return 0;
        case vexel::CommandLine::Action::Help:
            std::fputs(vexel::usageText().c_str(), stdout);
            return 0;
        case vexel::CommandLine::Action::Unknown:
            std::fprintf(stderr, "vexel: unknown option '%s'\n%s", commandLine.unknown.c_str(),
                         vexel::usageText().c_str());
            return kExitUsage;
        case vexel::CommandLine::Action::Run:
            break;
    }
    vexel::preferXWayland();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    vexel::Application application;
    if (application.start() == vexel::Application::StartResult::Exit) {
        return 0;
    }
    vexel::SignalExit exitSignals;
    QObject::connect(&exitSignals, &vexel::SignalExit::exitRequested, &application,
                     &vexel::Application::requestExit, Qt::QueuedConnection);
    application.window().show();
    const int code = app.exec();
    // The session manager may end the event loop before an exit asked for
    // just before has run its sequence.
    application.shutdown();
    return code;
}
