// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string_view>

#include <QApplication>

#include "app/Application.h"
#include "app/SignalExit.h"
#include "app/XWaylandChoice.h"
#include "base/Version.h"
#include "gui/FloatingWindow.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so it needs no display.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("vexel %.*s\n", static_cast<int>(vexel::kVersion.size()),
                    vexel::kVersion.data());
        return 0;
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
    return app.exec();
}
