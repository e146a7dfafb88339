// SPDX-License-Identifier: MIT
#include <QApplication>

#include "app/CDrovantDlg.h"
#include "app/SignalExit.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    vexel::CDrovantDlg controller;
    if (controller.OnInitDialog() == vexel::CDrovantDlg::StartResult::Exit) {
        return 0;
    }
    vexel::SignalExit exitSignals;
    QObject::connect(&exitSignals, &vexel::SignalExit::exitRequested, &controller,
                     &vexel::CDrovantDlg::requestExit, Qt::QueuedConnection);
    controller.show();
    return app.exec();
}
