// SPDX-License-Identifier: MIT
// The categories and schedule pages of the settings dialog: what the user
// edits there is stored at Confirm as texts the core reads back.
#include <ctime>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "core/downloads/CategoryList.h"
#include "core/schedule/QueueSchedule.h"
#include "core/schedule/SpeedPlan.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrackerListDownload.h"
#include "gui/CategoryEditor.h"
#include "gui/ConfigDialog.h"
#include "gui/SchedulePage.h"
#include "gui/SpeedPlanGrid.h"
#include "tests/gui/FakeQuestionPrompt.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

class SettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::global() = Translator();
        Translator::global().loadFile(VEXEL_LANGUAGE_DIR "/en.dat");
    }

    // A dialog over preferences read afresh from the sandbox's Settings file,
    // as the next opening sees them.
    ConfigDialog& open() {
        m_dialog.reset();
        m_preferences = std::make_unique<Preferences>(m_iniPath);
        m_dialog = std::make_unique<ConfigDialog>(*m_preferences, m_download, m_prompt);
        m_dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        return *m_dialog;
    }

    // Shows the page that holds `Page`.
    template <typename Page>
    void showPageOf() {
        for (int page = 0; page < m_dialog->pageCount(); ++page) {
            m_dialog->showPage(page);
            if (m_dialog->findChild<Page*>()->isVisible()) {
                return;
            }
        }
        FAIL() << "no page shows it";
    }

    template <typename T>
    T* control(const char* name) const {
        T* found = m_dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Typed into the field and left, as the focus leaving it does.
    void type(const char* name, const QString& text) {
        auto* edit = control<QLineEdit>(name);
        edit->setText(text);
        emit edit->editingFinished();
    }

    void selectCategory(const QString& shownName) {
        auto* list = control<QListWidget>(CategoryEditor::kList);
        const auto items = list->findItems(shownName, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << shownName.toStdString();
        list->setCurrentItem(items.front());
    }

    void confirm() { control<QPushButton>(ConfigDialog::kConfirm)->click(); }

    std::string stored(const char* key) const { return SettingsFile(m_iniPath).readText(key, ""); }

    test::Sandbox m_sandbox;
    test::FakeQuestionPrompt m_prompt;
    std::string m_iniPath = m_sandbox.path("Vexel.ini");
    TrackerListDownload m_download;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ConfigDialog> m_dialog;
};

TEST_F(SettingsPagesTest, CategoriesEditedAreStoredAndReadBack) {
    open();
    showPageOf<CategoryEditor>();
    m_dialog->setFolderPlaces("/srv/dl", m_sandbox.path("home"));
    auto* remove = control<QPushButton>(CategoryEditor::kRemove);
    auto* folder = control<QLineEdit>(CategoryEditor::kFolder);
    // Shipped categories stay; without sorting everything goes to the
    // download folder, with it each to a folder of its own.
    selectCategory("Archives");
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(folder->placeholderText(), "/srv/dl");
    control<QCheckBox>(CategoryEditor::kSort)->setChecked(true);
    EXPECT_EQ(folder->placeholderText(), "/srv/dl/Archives");

    selectCategory("Video");
    type(CategoryEditor::kName, "Films");
    control<QPushButton>(CategoryEditor::kAdd)->click();
    EXPECT_EQ(control<QLineEdit>(CategoryEditor::kName)->text(), "New category");
    EXPECT_TRUE(remove->isEnabled());
    type(CategoryEditor::kName, " Podcasts ");
    // Left in the fields when Confirm is pressed: taken in too.
    control<QLineEdit>(CategoryEditor::kExtensions)->setText("*.MP3, .opus,, mp3");
    control<QLineEdit>(CategoryEditor::kSites)->setText("https://*.Podcasts.example.org/feed");
    folder->setText("/srv/podcasts");
    confirm();

    EXPECT_EQ(stored("sortbycategory"), "1");
    const CategoryList list = CategoryList::fromText(stored("categories"));
    EXPECT_EQ(list.find("video")->name, "Films");
    const auto added = std::find_if(list.categories().begin(), list.categories().end(),
                                    [](const Category& each) { return each.name == "Podcasts"; });
    ASSERT_NE(added, list.categories().end());
    EXPECT_FALSE(added->builtIn);
    EXPECT_EQ(added->extensions, (std::vector<std::string>{"mp3", "opus"}));
    EXPECT_EQ(added->sites, (std::vector<std::string>{"*.podcasts.example.org"}));
    EXPECT_EQ(added->folder, "/srv/podcasts");
    EXPECT_EQ(list.categories().back().id, CategoryList::kOther);

    // Opened again: the user's names as they are, the shipped ones in the
    // user's language; the added one can go.
    open();
    showPageOf<CategoryEditor>();
    auto* names = control<QListWidget>(CategoryEditor::kList);
    EXPECT_EQ(names->item(0)->text(), "Films");
    EXPECT_EQ(names->item(1)->text(), "Music");
    selectCategory("Podcasts");
    EXPECT_EQ(control<QLineEdit>(CategoryEditor::kExtensions)->text(), "mp3, opus");
    control<QPushButton>(CategoryEditor::kRemove)->click();
    EXPECT_TRUE(names->findItems("Podcasts", Qt::MatchExactly).isEmpty());
    confirm();
    EXPECT_EQ(CategoryList::fromText(stored("categories")).categories().size(),
              CategoryList::builtIns().categories().size());
}

TEST_F(SettingsPagesTest, ARefusedCategoryEditSaysWhyAndKeepsTheOldValue) {
    struct Case {
        const char* field;
        const char* typed;
        const char* error;
        const char* why;
        const char* kept;
    };
    const Case cases[] = {
        {CategoryEditor::kName, "music", CategoryEditor::kNameError, "category_name_taken",
         "Video"},
        {CategoryEditor::kName, "a/b", CategoryEditor::kNameError, "category_name_refused",
         "Video"},
        {CategoryEditor::kName, "  ", CategoryEditor::kNameError, "category_name_refused", "Video"},
        {CategoryEditor::kName, "..", CategoryEditor::kNameError, "category_name_refused", "Video"},
        {CategoryEditor::kFolder, "Videos/new", CategoryEditor::kFolderError,
         "category_folder_refused", ""},
    };
    for (const Case& c : cases) {
        open();
        showPageOf<CategoryEditor>();
        selectCategory("Video");
        type(c.field, QString::fromUtf8(c.typed));
        auto* error = control<QLabel>(c.error);
        EXPECT_TRUE(error->isVisible()) << c.typed;
        EXPECT_EQ(error->text().toStdString(), translate(c.why)) << c.typed;
        EXPECT_EQ(control<QLineEdit>(c.field)->text(), QString::fromUtf8(c.kept)) << c.typed;
        // The next accepted edit takes the message away.
        type(c.field, c.field == CategoryEditor::kName ? "Films" : "/srv/films");
        EXPECT_FALSE(error->isVisible()) << c.typed;
        type(c.field, QString::fromUtf8(c.kept));
        confirm();
        // Nothing was changed in the end: the text stays as it was.
        EXPECT_EQ(stored("categories"), "") << c.typed;
    }
}

TEST_F(SettingsPagesTest, TheScheduleAndThePlanAreStoredAsTheCoreReadsThem) {
    open();
    showPageOf<SchedulePage>();
    auto* mode = control<QComboBox>(SchedulePage::kMode);
    auto* saturday = control<QCheckBox>("scheduleDayBox6");
    // Off at first: days and times wait for a mode that uses them.
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_FALSE(saturday->isEnabled());
    EXPECT_FALSE(control<QTimeEdit>(SchedulePage::kStart)->isEnabled());
    // The week starts on Monday, named as the user's locale names it.
    EXPECT_EQ(control<QCheckBox>("scheduleDayBox1")->text(),
              QLocale().dayName(1, QLocale::ShortFormat));
    mode->setCurrentIndex(1);
    EXPECT_TRUE(saturday->isEnabled());
    saturday->setChecked(false);
    control<QCheckBox>("scheduleDayBox7")->setChecked(false);
    control<QTimeEdit>(SchedulePage::kStart)->setTime(QTime(22, 30));
    control<QTimeEdit>(SchedulePage::kStop)->setTime(QTime(6, 0));
    control<QComboBox>(SchedulePage::kLimitedDownload)->setCurrentIndex(2);
    control<QComboBox>(SchedulePage::kLimitedUpload)->setCurrentIndex(0);
    control<QCheckBox>(SchedulePage::kPlanOn)->setChecked(true);
    confirm();

    const QueueSchedule weekly = decodeQueueSchedule(stored("queueschedule"));
    EXPECT_EQ(weekly.mode, QueueSchedule::Mode::Weekly);
    EXPECT_EQ(weekly.days, 0x1f);
    EXPECT_EQ(weekly.startMinute, 22 * 60 + 30);
    EXPECT_EQ(weekly.stopMinute, 6 * 60);
    EXPECT_EQ(stored("limiteddownload"), "256K");
    EXPECT_EQ(stored("limitedupload"), "0");
    EXPECT_TRUE(decodeSpeedPlan(stored("speedplan")).on);

    // Once: armed for the next such window, which a later Confirm without
    // a change keeps.
    open();
    control<QComboBox>(SchedulePage::kMode)->setCurrentIndex(2);
    const std::time_t before = std::time(nullptr);
    confirm();
    const std::string onceText = stored("queueschedule");
    const QueueSchedule once = decodeQueueSchedule(onceText);
    EXPECT_EQ(once.mode, QueueSchedule::Mode::Once);
    EXPECT_EQ(once.onceEnd, armedOnce(weekly, before).onceEnd);
    EXPECT_GT(once.onceEnd, before);
    open();
    EXPECT_EQ(control<QComboBox>(SchedulePage::kMode)->currentIndex(), 2);
    EXPECT_FALSE(control<QCheckBox>("scheduleDayBox1")->isEnabled());
    confirm();
    EXPECT_EQ(stored("queueschedule"), onceText);
}

// A press and a move with the button held, as a hand drags.
void drag(SpeedPlanGrid* grid, QPoint from, QPoint to) {
    const QPoint start = grid->cellRect(from.y(), from.x()).center();
    QTest::mousePress(grid, Qt::LeftButton, {}, start);
    for (int hour = from.x(); hour <= to.x(); ++hour) {
        const QPointF at = grid->cellRect(to.y(), hour).center();
        QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
    }
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->cellRect(to.y(), to.x()).center());
}

TEST_F(SettingsPagesTest, TheGridIsPaintedByMouseAndByKeyboard) {
    open();
    showPageOf<SchedulePage>();
    auto* grid = control<SpeedPlanGrid>(SpeedPlanGrid::kName);
    EXPECT_FALSE(grid->accessibleName().isEmpty());
    // Monday 02:00 to 06:00, then a drag that starts on a painted hour
    // clears: 04:00 and 05:00 again.
    drag(grid, {2, 0}, {5, 0});
    EXPECT_EQ(grid->hours()[0], 0b111100u);
    drag(grid, {4, 0}, {5, 0});
    EXPECT_EQ(grid->hours()[0], 0b001100u);
    // A move without the button held paints nothing.
    const QPointF over = grid->cellRect(3, 10).center();
    QMouseEvent hover(QEvent::MouseMove, over, grid->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid, &hover);
    EXPECT_EQ(grid->hours()[3], 0u);

    grid->setFocus();
    const QImage focused = grid->grab().toImage();
    // From the last cell the drag left: up to the top, right past the end
    // of the day, down to Wednesday.
    for (const auto key : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(grid, key);
    }
    EXPECT_EQ(grid->cursor(), QPoint(7, 2));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(grid->isLimited(2, 7));
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(grid, Qt::Key_Right);
    }
    EXPECT_EQ(grid->cursor(), QPoint(23, 2));
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(grid->isLimited(2, 23));
    // The focus is seen: the grid looks different without it.
    control<QCheckBox>(SchedulePage::kPlanOn)->setFocus();
    EXPECT_NE(grid->grab().toImage(), focused);
    confirm();

    const SpeedPlan plan = decodeSpeedPlan(stored("speedplan"));
    EXPECT_FALSE(plan.on);
    EXPECT_EQ(plan.hours[0], 0b001100u);
    EXPECT_EQ(plan.hours[2], 1u << 7);
    EXPECT_EQ(plan.hours[3], 0u);
}

}  // namespace
}  // namespace vexel
