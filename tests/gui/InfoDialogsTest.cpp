// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "base/Translator.h"
#include "base/Version.h"
#include "gui/AboutDialog.h"
#include "gui/IntroDialog.h"
#include "gui/RoundButton.h"
#include "gui/SponsorDialog.h"

namespace vexel {
namespace {

// Tests that loop over this array build their dialog once per language, so a part meant for
// Chinese is checked both shown and hidden.
constexpr Language kLanguages[] = {Language::English, Language::Chinese};

// The texts of `language`, as start-up loads them.
void loadLanguage(Language language) {
    // A table keeps the first text of a key: start from an empty one.
    Translator::global() = Translator();
    // A failed ASSERT leaves just this function, which must return void for it to compile. The
    // calling test carries on, so a missing language file also shows up as wrong texts further
    // down.
    ASSERT_TRUE(Translator::global().loadFile(language == Language::Chinese
                                                  ? VEXEL_LANGUAGE_DIR "/zh.dat"
                                                  : VEXEL_LANGUAGE_DIR "/en.dat"));
}

// The length is passed along with the pointer, so the conversion does not depend on a terminating
// zero.
QString version() {
    return QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size()));
}

// The texts of the dialog's visible labels, one per line.
QString labelTexts(const QDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // isVisible() is false for the children of a dialog that was never shown, so callers show
        // the dialog first; otherwise the result is an empty string.
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    return texts.join('\n');
}

// The language is loaded before the dialog is built, and the developer mode value is set before it
// is shown. The exposure check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
std::unique_ptr<IntroDialog> shownIntroduction(Language language, int developerMode) {
    loadLanguage(language);
    auto dialog = std::make_unique<IntroDialog>(language);
    dialog->setDeveloperModeValue(developerMode);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
}

// Looks the box up by object name, which stays the same when its text changes with the language.
QCheckBox* developerBox(IntroDialog& dialog) {
    return dialog.findChild<QCheckBox*>(IntroDialog::kDeveloperModeBox);
}

TEST(IntroDialog, SponsorButtonOnlyInChineseAndTheBuildsVersion) {
    for (const Language language : kLanguages) {
        const bool chinese = language == Language::Chinese;
        auto dialog = shownIntroduction(language, 0);
        const auto* sponsor = dialog->findChild<QPushButton*>(IntroDialog::kSponsorButton);
        // The button must exist in both languages; English merely hides it. A null here would make
        // the visibility check below crash.
        ASSERT_NE(sponsor, nullptr);
        EXPECT_EQ(sponsor->isVisible(), chinese);
        EXPECT_EQ(developerBox(*dialog)->text(),
                  chinese ? QStringLiteral("开发者模式") : QStringLiteral("Developer Mode"));
        EXPECT_TRUE(labelTexts(*dialog).contains(version())) << labelTexts(*dialog).toStdString();
    }
}

TEST(IntroDialog, DeveloperModeTakenByCloseAndEnterNotByEscape) {
    enum class Way { Close, Enter, Escape };
    // Each way starts with a fresh dialog at 0 and the box ticked by hand. Closing and Enter must
    // turn that into 1, while Escape drops the tick and leaves 0.
    const std::pair<Way, int> cases[] = {{Way::Close, 1}, {Way::Enter, 1}, {Way::Escape, 0}};
    for (const auto& [way, expected] : cases) {
        auto dialog = shownIntroduction(Language::English, 0);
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
        // The number printed on failure is the position in Way: 0 for Close, 1 for Enter, 2 for
        // Escape.
        EXPECT_EQ(dialog->developerModeValue(), expected) << static_cast<int>(way);
    }
    // The box shows the value handed in.
    auto dialog = shownIntroduction(Language::English, 1);
    EXPECT_TRUE(developerBox(*dialog)->isChecked());
}

TEST(SponsorDialog, PicturesInChineseAndTheButtonOnlyCloses) {
    for (const Language language : kLanguages) {
        const bool chinese = language == Language::Chinese;
        loadLanguage(language);
        SponsorDialog dialog(language);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const char* name : {SponsorDialog::kAlipayPicture, SponsorDialog::kWechatPicture}) {
            const auto* picture = dialog.findChild<QLabel*>(name);
            ASSERT_NE(picture, nullptr) << name;
            EXPECT_EQ(picture->isVisible(), chinese);
            // The pixmap is checked in English too, so the pictures must be loaded even where
            // their labels stay hidden.
            EXPECT_FALSE(picture->pixmap().isNull());
        }
        // click() runs the connected slots before it returns, so the dialog's state can be checked
        // at once without running the event loop.
        dialog.findChild<QPushButton*>(SponsorDialog::kCloseButton)->click();
        EXPECT_FALSE(dialog.isVisible());
        // 0 is QDialog::Rejected: the button ends the dialog without accepting anything.
        EXPECT_EQ(dialog.result(), 0);
    }
}

TEST(AboutDialog, NamesVexelAndTheBuildsVersionAndOkEndsIt) {
    const std::pair<Language, const char*> cases[] = {{Language::English, "About Vexel"},
                                                      {Language::Chinese, "关于 Vexel"}};
    for (const auto& [language, title] : cases) {
        loadLanguage(language);
        AboutDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(title));
        const QString texts = labelTexts(dialog);
        EXPECT_TRUE(texts.contains(QStringLiteral("Vexel"))) << texts.toStdString();
        EXPECT_TRUE(texts.contains(version())) << texts.toStdString();
        const auto* icon = dialog.findChild<QLabel*>(AboutDialog::kIconLabel);
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        auto* ok = dialog.findChild<QPushButton*>(AboutDialog::kOkButton);
        // As the default button it is also what Enter presses in the dialog.
        EXPECT_TRUE(ok->isDefault());
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST(RoundButton, ClicksOutsideTheEllipseMissIt) {
    QWidget window;
    window.resize(200, 200);
    auto* button = new RoundButton(&window);
    // The ellipse in this rectangle has its centre at (100, 80) and half-axes of 50 and 30. For
    // (52, 52) the sum (48/50)² + (28/30)² is about 1.79, above 1 and therefore outside, although
    // the point is inside the rectangle.
    button->setGeometry(50, 50, 100, 60);
    button->setFillBrush(QBrush(Qt::green));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The clicks below go to the window's handle, not to the button, so Qt itself picks the widget
    // under the point. Sent straight to the button, they would skip the hit test that this test is
    // about.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A corner of the bounding rectangle lies outside the ellipse.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(52, 52));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(clicks, 1);
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 80), QColor(Qt::green));
    // (51, 51) is also in the rectangle but outside the ellipse, so the green fill must not reach
    // it.
    EXPECT_NE(image.pixelColor(51, 51), QColor(Qt::green));
}

}  // namespace
}  // namespace vexel
