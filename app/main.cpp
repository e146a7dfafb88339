// SPDX-License-Identifier: MIT
#include <QApplication>

#include "app/CDrovantDlg.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    vexel::CDrovantDlg controller;
    if (controller.OnInitDialog() == vexel::CDrovantDlg::StartResult::Exit) {
        return 0;
    }
    controller.show();
    return app.exec();
}
