// SPDX-License-Identifier: MIT
// Every dialog in both languages: every text comes from the language file and
// none is cut. The same program runs a
// second time under QT_SCALE_FACTOR=2 (see CMakeLists.txt).
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "base/Translator.h"
#include "core/downloads/CategoryList.h"
#include "core/schedule/SpeedPlan.h"
#include "core/settings/EngineProfileStore.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrackerListDownload.h"
#include "gui/AboutDialog.h"
#include "gui/AddDownloadDialog.h"
#include "gui/CategoryEditor.h"
#include "gui/ConfigDialog.h"
#include "gui/EngineProfileDialog.h"
#include "gui/IntroDialog.h"
#include "gui/SchedulePage.h"
#include "gui/SpeedLimitDialog.h"
#include "gui/SponsorDialog.h"
#include "gui/StartAtDialog.h"
#include "platform/linux/DesktopSecretStore.h"
#include "tests/gui/FakeQuestionPrompt.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

class DialogLayoutTest : public ::testing::Test {
protected:
    // A category of the user's, a weekly schedule (its days and times in
    // use) and working hours painted in the speed plan, as the pictures show.
    void SetUp() override {
        CategoryList categories = CategoryList::builtIns();
        categories.add("Podcasts", {"mp3", "opus"}, {"*.podcasts.example.org"});
        SpeedPlan plan;
        plan.on = true;
        for (std::size_t day = 0; day < 5; ++day) {
            plan.hours[day] = 0x3fe00;
        }
        m_preferences.change(
            {{Preference::Categories, categories.toText()},
             {Preference::QueueSchedule, std::string("weekly 1111100 22:00-06:00")},
             {Preference::SpeedPlan, encodeSpeedPlan(plan)}});
    }

    using Factory = std::function<std::unique_ptr<QDialog>(Language)>;

    std::unique_ptr<QDialog> settingsDialog() {
        return std::make_unique<ConfigDialog>(m_preferences, m_trackerDownload, m_prompt);
    }

    std::unique_ptr<QDialog> settingsWithEngines() {
        auto dialog = std::make_unique<ConfigDialog>(m_preferences, m_trackerDownload, m_prompt);
        dialog->showEngines(m_engines);
        return dialog;
    }

    // A pinned engine, so the fingerprint row and its button are in use.
    std::unique_ptr<QDialog> engineDialog() {
        EngineProfile profile;
        profile.id = "engine-1";
        profile.name = "Seedbox";
        profile.host = "seed.example.net";
        profile.tls = true;
        profile.trust = EngineTrust::PinnedFingerprint;
        // A filled value is enough here: the test looks at how the texts fit, not at whether the
        // fingerprint matches a server.
        profile.fingerprint = std::string(64, 'a');
        return std::make_unique<EngineProfileDialog>(m_engines.list(), profile);
    }

    test::Sandbox m_sandbox;
    test::FakeQuestionPrompt m_prompt;
    Preferences m_preferences{m_sandbox.path("Vexel.ini")};
    TrackerListDownload m_trackerDownload;
    // Only the list is read here: no secret is looked up.
    DesktopSecretStore m_secrets{m_sandbox.path("config")};
    EngineProfileStore m_engines{m_sandbox.path("config"), m_secrets};
};

// Subclasses count as well, so push buttons, check boxes and radio buttons come in through
// QAbstractButton. Edit fields and lists are left out, since they can scroll their content.
bool showsText(const QWidget& widget) {
    return qobject_cast<const QLabel*>(&widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QGroupBox*>(&widget) != nullptr;
}

// A control shows all of its text when it has at least the room it asks for
// and lies wholly inside its parent. A wrapping label asks for a height at
// the width it was given.
void expectNothingClipped(const QDialog& dialog, const std::string& name) {
    int checked = 0;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !showsText(*widget)) {
            continue;
        }
        ++checked;
        const QRect geometry = widget->geometry();
        const auto* label = qobject_cast<const QLabel*>(widget);
        const QString what =
            QStringLiteral("%1 %2 \"%3\" at %4,%5 %6x%7")
                .arg(QString::fromStdString(name), widget->metaObject()->className(),
                     label != nullptr ? label->text()
                     : qobject_cast<const QAbstractButton*>(widget) != nullptr
                         ? qobject_cast<const QAbstractButton*>(widget)->text()
                         : widget->objectName())
                .arg(geometry.x())
                .arg(geometry.y())
                .arg(geometry.width())
                .arg(geometry.height());
        if (label != nullptr && label->wordWrap()) {
            EXPECT_GE(geometry.width(), widget->minimumSizeHint().width()) << what.toStdString();
            EXPECT_GE(geometry.height(), widget->heightForWidth(geometry.width()))
                << what.toStdString();
        } else {
            EXPECT_GE(geometry.width(), widget->sizeHint().width()) << what.toStdString();
            EXPECT_GE(geometry.height(), widget->sizeHint().height()) << what.toStdString();
        }
        EXPECT_TRUE(widget->parentWidget()->rect().contains(geometry)) << what.toStdString();
        EXPECT_FALSE(what.contains(QStringLiteral("No Translation:"))) << what.toStdString();
    }
    EXPECT_GT(checked, 0) << name;
    EXPECT_FALSE(dialog.windowTitle().contains(QStringLiteral("No Translation:"))) << name;
}

// The control of `usable` that holds `focused`, or null.
QWidget* usableHolder(QWidget* focused, const std::set<QWidget*>& usable, const QDialog& dialog) {
    for (QWidget* at = focused; at != nullptr && at != &dialog; at = at->parentWidget()) {
        if (usable.count(at) > 0) {
            return at;
        }
    }
    return nullptr;
}

// Every control a hand can use, the keyboard reaches too: Tab, from the
// control that has the focus, walks over each enabled one that is shown. And
// the eye sees where the focus is: each control looks different with the
// focus than after Tab took it away.
void expectEveryControlReachedByTab(QDialog& dialog, const std::string& name) {
    std::set<QWidget*> usable;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<QLineEdit*>(widget) != nullptr ||
                             qobject_cast<QComboBox*>(widget) != nullptr ||
                             qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
                             qobject_cast<QAbstractScrollArea*>(widget) != nullptr;
        // An editable box's own line edit, and a scroll area's bars, are
        // parts of the box.
        const bool part = qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr ||
                          qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
                          widget->objectName().startsWith(QStringLiteral("qt_"));
        if (control && !part && widget->isVisible() && widget->isEnabled() &&
            qobject_cast<QLabel*>(widget) == nullptr) {
            usable.insert(widget);
        }
    }
    std::set<QWidget*> reached;
    std::set<QWidget*> unseen;
    for (std::size_t step = 0; step < 3 * usable.size() + 3; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr) {
            break;
        }
        for (QWidget* at = focused; at != nullptr && at != &dialog; at = at->parentWidget()) {
            reached.insert(at);
        }
        // As on the desktop, the focus is drawn once the keyboard moved it: the
        // control that has it as the dialog opens is looked at when Tab comes
        // round to it again.
        QWidget* holder = step > 0 ? usableHolder(focused, usable, dialog) : nullptr;
        const QImage withFocus = holder != nullptr ? holder->grab().toImage() : QImage();
        QTest::keyClick(focused, Qt::Key_Tab);
        if (holder != nullptr && !holder->isAncestorOf(QApplication::focusWidget()) &&
            holder != QApplication::focusWidget() && holder->grab().toImage() == withFocus) {
            unseen.insert(holder);
        }
    }
    for (QWidget* widget : usable) {
        const std::string what = std::string(widget->metaObject()->className()) + " \"" +
                                 widget->objectName().toStdString() + "\"";
        EXPECT_TRUE(reached.count(widget) > 0) << name << ": Tab never reaches " << what;
        EXPECT_EQ(unseen.count(widget), 0u) << name << ": the focus on " << what << " is not seen";
    }
}

// The categories and schedule pages of the plain settings dialog, by name.
void savePageByName(ConfigDialog& settings, const std::string& dialog, bool chinese) {
    if (dialog != "settings") {
        return;
    }
    const std::pair<const char*, QWidget*> pages[] = {
        {"categories", settings.findChild<CategoryEditor*>()},
        {"schedule", settings.findChild<SchedulePage*>()},
    };
    const QPixmap shot = settings.grab();
    for (const auto& [page, widget] : pages) {
        if (widget->isVisible()) {
            shot.save(
                QStringLiteral(VEXEL_ARTIFACT_DIR "/dialog_settings_%1_%2_%3x.png")
                    .arg(QLatin1String(page), chinese ? QStringLiteral("zh") : QStringLiteral("en"))
                    .arg(qRound(shot.devicePixelRatio())));
        }
    }
}

TEST_F(DialogLayoutTest, EveryDialogInBothLanguagesShowsAllItsTexts) {
    // Each dialog is checked in both languages.
    const std::pair<const char*, Factory> dialogs[] = {
        {"about", [](Language) { return std::make_unique<AboutDialog>(); }},
        {"introduction", [](Language l) { return std::make_unique<IntroDialog>(l); }},
        {"sponsor", [](Language l) { return std::make_unique<SponsorDialog>(l); }},
        {"add_download", [](Language) { return std::make_unique<AddDownloadDialog>(); }},
        {"speed_limit",
         [](Language) {
             return std::make_unique<SpeedLimitDialog>(SpeedLimits{0, 51200});
         }},
        {"settings", [this](Language) { return settingsDialog(); }},
        {"settings_engines", [this](Language) { return settingsWithEngines(); }},
        {"engine_profile", [this](Language) { return engineDialog(); }},
        {"start_at", [](Language) { return std::make_unique<StartAtDialog>(1798790400); }},
    };
    struct Case {
        const char* name;
        Language language;
        const Factory& make;
    };
    std::vector<Case> cases;
    for (const auto& [name, make] : dialogs) {
        for (const Language language : {Language::English, Language::Chinese}) {
            cases.push_back({name, language, make});
        }
    }

    QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
    for (const Case& c : cases) {
        const bool chinese = c.language == Language::Chinese;
        // A table keeps the first text of a key: start from an empty one.
        Translator::global() = Translator();
        Translator::global().loadFile(chinese ? VEXEL_LANGUAGE_DIR "/zh.dat"
                                              : VEXEL_LANGUAGE_DIR "/en.dat");
        const std::string name = std::string(c.name) + (chinese ? "_zh" : "_en");
        std::unique_ptr<QDialog> dialog = c.make(c.language);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << name;
        expectNothingClipped(*dialog, name);
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog.get())) {
            expectEveryControlReachedByTab(*dialog, name);
        }
        // Every page of the settings, with a picture of each.
        if (auto* settings = dynamic_cast<ConfigDialog*>(dialog.get())) {
            for (int page = 1; page < settings->pageCount(); ++page) {
                settings->showPage(page);
                const std::string shown = name + "_page" + std::to_string(page);
                expectNothingClipped(*settings, shown);
                expectEveryControlReachedByTab(*settings, shown);
                settings->grab().save(QStringLiteral(VEXEL_ARTIFACT_DIR "/dialog_%1.png")
                                          .arg(QString::fromStdString(shown)));
                savePageByName(*settings, c.name, chinese);
            }
            settings->showPage(0);
        }
        // Fixed at its size hint, and small enough for a small screen.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << name;
        EXPECT_LE(dialog->width(), 1024) << name;
        EXPECT_LE(dialog->height(), 700) << name;

        const QPixmap shot = dialog->grab();
        const int scale = qRound(shot.devicePixelRatio());
        EXPECT_EQ(shot.size(), dialog->size() * scale) << name;
        EXPECT_TRUE(shot.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/dialog_%1_%2x.png")
                                  .arg(QString::fromStdString(name))
                                  .arg(scale)))
            << name;
    }
}

}  // namespace
}  // namespace vexel
