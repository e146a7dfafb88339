// SPDX-License-Identifier: MIT
// The message box of vexel-open, in a module of its own: Qt is loaded only on
// the rare runs that must tell the user something, so the usual hand-over
// starts without it.
#include <QApplication>
#include <QMessageBox>

extern "C" __attribute__((visibility("default"))) void vexelOpenShowMessage(const char* text,
                                                                            const char* caption) {
    static int argc = 1;
    static char name[] = "vexel-open";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QMessageBox::information(nullptr, QString::fromUtf8(caption), QString::fromUtf8(text));
}
