// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "gui/AboutDialog.h"
#include "gui/IntroDialog.h"
#include "gui/RoundButton.h"
#include "gui/SponsorDialog.h"

namespace vexel {
namespace {

std::unique_ptr<IntroDialog> shownIntroduction(bool chinese, int developerMode) {
    auto dialog = std::make_unique<IntroDialog>(chinese);
    dialog->setDeveloperModeValue(developerMode);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
}

QCheckBox* developerBox(IntroDialog& dialog) {
    return dialog.findChild<QCheckBox*>(QString::number(IntroDialog::kDeveloperMode));
}

TEST(IntroDialog, SponsorButtonOnlyInChinese) {
    for (const bool chinese : {false, true}) {
        auto dialog = shownIntroduction(chinese, 0);
        const auto* sponsor =
            dialog->findChild<QPushButton*>(QString::number(IntroDialog::kSponsor));
        ASSERT_NE(sponsor, nullptr);
        EXPECT_EQ(sponsor->isVisible(), chinese);
        EXPECT_EQ(developerBox(*dialog)->text(),
                  chinese ? QStringLiteral("开发者模式") : QStringLiteral("Developer Mode"));
        EXPECT_TRUE(dialog->grab().save(
            QStringLiteral(VEXEL_ARTIFACT_DIR "/introduction_%1.png").arg(chinese ? "zh" : "en")));
    }
}

TEST(IntroDialog, DeveloperModeTakenByCloseAndEnterNotByEscape) {
    enum class Way { Close, Enter, Escape };
    const std::pair<Way, int> cases[] = {{Way::Close, 1}, {Way::Enter, 1}, {Way::Escape, 0}};
    for (const auto& [way, expected] : cases) {
        auto dialog = shownIntroduction(false, 0);
        EXPECT_FALSE(developerBox(*dialog)->isChecked());
        developerBox(*dialog)->setChecked(true);
        switch (way) {
            case Way::Close:
                dialog->close();
                break;
            case Way::Enter:
                QTest::keyClick(dialog.get(), Qt::Key_Return);
                dialog->accept();
                break;
            case Way::Escape:
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
                break;
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->developerModeValue(), expected) << static_cast<int>(way);
    }
    // The box shows the value handed in.
    auto dialog = shownIntroduction(false, 1);
    EXPECT_TRUE(developerBox(*dialog)->isChecked());
}

TEST(SponsorDialog, PicturesInChineseAndTheButtonOnlyCloses) {
    for (const bool chinese : {false, true}) {
        SponsorDialog dialog(chinese);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const int id : {SponsorDialog::kAlipayPicture, SponsorDialog::kWechatPicture}) {
            const auto* picture = dialog.findChild<QLabel*>(QString::number(id));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->isVisible(), chinese);
            EXPECT_FALSE(picture->pixmap().isNull());
        }
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
    }
}

TEST(AboutDialog, OkEndsIt) {
    AboutDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于 Vexel"));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(RoundButton, ClicksOutsideTheEllipseMissIt) {
    QWidget window;
    window.resize(200, 200);
    auto* button = new RoundButton(&window);
    button->setGeometry(50, 50, 100, 60);
    button->setFillBrush(QBrush(Qt::green));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A corner of the bounding rectangle lies outside the ellipse.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(52, 52));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(clicks, 1);
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 80), QColor(Qt::green));
    EXPECT_NE(image.pixelColor(51, 51), QColor(Qt::green));
}

}  // namespace
}  // namespace vexel
