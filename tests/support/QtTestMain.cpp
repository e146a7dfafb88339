// SPDX-License-Identifier: MIT
// The desktop tests run on Qt's offscreen platform: no X server is needed and
// nothing appears on a real desktop.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
