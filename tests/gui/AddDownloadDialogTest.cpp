// SPDX-License-Identifier: MIT
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include "base/SettingsFile.h"
#include "base/Translator.h"
#include "gui/AddDownloadDialog.h"
#include "tests/support/Sandbox.h"

namespace vexel {
namespace {

// Drives the add-download dialog as a user would, with key presses, mouse clicks, drops and
// pastes, and then checks what it displays and what request it leaves behind. A typical test
// builds a dialog through the fixture, finds its widgets by object name or by translated row
// label, acts on them, and reads confirmed(), which holds a value after a confirm and stays empty
// after a cancel. The global translator is shared state: the language has to be loaded before a
// dialog is built, and label lookups go through the same translator. Dialogs opened within one
// test share one settings file, which is how a remembered folder is checked.
std::vector<std::string> linkTexts(const LinkBatch& batch) {
    std::vector<std::string> texts;
    for (const DownloadLink& link : batch.links()) {
        texts.push_back(link.text());
    }
    return texts;
}

// The global translator is replaced by an empty one first, so that no text of the language loaded
// before can stand in for a key the new file lacks. A failed ASSERT leaves this helper but not its
// caller, so the test goes on after the failure is recorded.
void loadLanguage(const char* file) {
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
}

// GoogleTest builds a new fixture object for each test, while the QApplication made once for the
// suite serves them all. The widget helpers return null when nothing matches, so a test that may
// meet a missing widget asserts on the pointer before using it.
class AddDownloadDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must be static too; as locals they would dangle once this function returned.
        static int argc = 1;
        static char name[] = "test_add_download_dialog";
        static char* argv[] = {name, nullptr};
        // Never destroyed: Qt's own globals may be gone when statics end.
        static auto* application = new QApplication(argc, argv);
        (void)application;
    }

    // Tests may switch to Chinese, so each one starts from English again. The literal English
    // texts expected below depend on this.
    void SetUp() override { loadLanguage("en.dat"); }

    static QPlainTextEdit* edit(AddDownloadDialog& dialog) {
        return dialog.findChild<QPlainTextEdit*>(AddDownloadDialog::kLinksEdit);
    }

    static QPushButton* confirm(AddDownloadDialog& dialog) {
        return dialog.findChild<QPushButton*>(AddDownloadDialog::kConfirmButton);
    }

    // The option field whose row is labelled `label`.
    template <typename Field>
    static Field* field(AddDownloadDialog& dialog, const char* label) {
        // The label is translated with the language loaded now, so a lookup fails if the language
        // was changed after the dialog was built.
        const QString text = QString::fromStdString(translate(label));
        for (QLabel* each : dialog.findChildren<QLabel*>()) {
            // A label without a buddy is passed over even if its text matches, since the buddy
            // link is the way from the label to its field.
            if (each->text() == text && each->buddy() != nullptr) {
                // The first matching row ends the search: if its field is not of type Field, the
                // cast gives null and later rows are not tried.
                return qobject_cast<Field*>(each->buddy());
            }
        }
        return nullptr;
    }

    // A label counts as visible only when its window is shown too, so this finds nothing in a
    // dialog that was not shown. Part of a label's text is enough for a match.
    static bool showsText(AddDownloadDialog& dialog, const QString& text) {
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(text)) {
                return true;
            }
        }
        return false;
    }

    // Sends the enter event before the drop, as a real drag would. Both go through sendEvent,
    // which returns after the event is handled, so the caller's data need not outlive this call.
    static void drop(QWidget& target, QMimeData& data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        // If the target refuses the drag, the helper returns here and no drop is sent.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    }

    static void dropFiles(QWidget& target, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) {
            urls.push_back(QUrl::fromLocalFile(file));
        }
        data.setUrls(urls);
        drop(target, data);
    }

    // Each call builds another dialog on the same settings file, so what one dialog saves is there
    // for the next. The wait lets layout and focus settle before a test looks at them. It is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<AddDownloadDialog> shown() {
        auto dialog = std::make_unique<AddDownloadDialog>(m_sandbox.path("Vexel.ini"));
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    test::Sandbox m_sandbox;
};

TEST_F(AddDownloadDialogTest, BothLanguagesShowTheirTextsInOrderCentred) {
    struct Texts {
        const char* file;
        QString caption, confirm, support;
    };
    const Texts cases[] = {
        {"en.dat", "Add new download", "Download",
         "Support http, https, magnet, bt, ftp, sftp, thunder"},
        {"zh.dat", "新增下载", "下载", "支持迅雷链接、HTTP、HTTPS、磁链、BT，支持文件拖拽"},
    };
    for (const Texts& t : cases) {
        loadLanguage(t.file);
        auto dialog = shown();
        EXPECT_EQ(dialog->windowTitle(), t.caption);
        EXPECT_TRUE(dialog->acceptDrops());
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());

        ASSERT_NE(confirm(*dialog), nullptr);
        EXPECT_EQ(confirm(*dialog)->text(), t.confirm);
        EXPECT_TRUE(confirm(*dialog)->isDefault());
        EXPECT_FALSE(confirm(*dialog)->isEnabled()) << "nothing to add yet";
        ASSERT_NE(edit(*dialog), nullptr);
        EXPECT_TRUE(edit(*dialog)->toPlainText().isEmpty());
        EXPECT_EQ(dialog->focusWidget(), edit(*dialog));
        const auto labels = dialog->findChildren<QLabel*>();
        const auto support = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->text() == t.support;
        });
        ASSERT_NE(support, labels.end());
        auto* options = dialog->findChild<QGroupBox*>();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->title(), QString::fromStdString(translate("add_options")));
        // The edit box, then Confirm on its right; the supported kinds and the
        // options below.
        for (const QWidget* widget :
             {static_cast<QWidget*>(confirm(*dialog)), static_cast<QWidget*>(edit(*dialog)),
              static_cast<QWidget*>(*support), static_cast<QWidget*>(options)}) {
            EXPECT_TRUE(widget->isVisible());
            // geometry() is relative to the parent widget, so this check and the comparisons below
            // hold only while these widgets are direct children of the dialog. Moving one into a
            // container would change what the numbers mean.
            EXPECT_TRUE(dialog->rect().contains(widget->geometry()));
        }
        EXPECT_LE(edit(*dialog)->geometry().right(), confirm(*dialog)->geometry().left());
        EXPECT_LE(edit(*dialog)->geometry().bottom(), (*support)->geometry().top());
        EXPECT_LE((*support)->geometry().bottom(), options->geometry().top());
        // A link of about forty characters shows whole.
        EXPECT_GE(edit(*dialog)->width(),
                  edit(*dialog)->fontMetrics().horizontalAdvance(QString(40, 'a')));

        const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
        // The two halves are rounded separately, so the order of the arithmetic matters: a desktop
        // 800 wide and a dialog 401 wide give 400 - 200 = 200, while (800 - 401) / 2 would give
        // 199.
        EXPECT_EQ(dialog->pos(), QPoint(desktop.width() / 2 - dialog->width() / 2,
                                        desktop.height() / 2 - dialog->height() / 2));
    }
}

// A pasted block: every line is judged as it arrives, the request carries
// each link once, the dialog's counts and the options.
TEST_F(AddDownloadDialogTest, PastedBlockGivesVerdictsCountsAndTheRequest) {
    auto dialog = shown();
    edit(*dialog)->insertPlainText(
        "http://example.org/a.iso\r\n\r\n  http://example.org/a.iso \nnot a link\n"
        "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567\n\n");
    EXPECT_TRUE(showsText(*dialog, "2 links to add · 1 invalid line · 1 repeated in the list"));
    EXPECT_TRUE(showsText(*dialog, "Line 4 is not a link or file: not a link"));
    auto* fileName = field<QLineEdit>(*dialog, "add_file_name");
    ASSERT_NE(fileName, nullptr);
    EXPECT_FALSE(fileName->isEnabled()) << "one name cannot fit two links";
    ASSERT_TRUE(confirm(*dialog)->isEnabled());

    field<QLineEdit>(*dialog, "add_folder")->setText("/srv/下载");
    // setText works on a disabled field too. The expected options below have no file name, so this
    // text must not reach the request.
    fileName->setText("ignored.bin");
    field<QSpinBox>(*dialog, "add_connections")->setValue(5);
    field<QLineEdit>(*dialog, "add_referer")->setText("http://example.org/page");
    field<QLineEdit>(*dialog, "add_user_agent")->setText("Agent/1.0");
    // The outer spaces must be gone from the confirmed cookie, while the one after the semicolon
    // stays.
    field<QLineEdit>(*dialog, "add_cookie")->setText(" a=b; c=d ");
    QTest::mouseClick(confirm(*dialog), Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(dialog->confirmed().has_value());
    const AddDownloadDialog::Confirmed& request = *dialog->confirmed();
    EXPECT_EQ(
        linkTexts(request.batch),
        (std::vector<std::string>{"http://example.org/a.iso",
                                  "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"}));
    EXPECT_EQ(request.batch.counts(), (BatchCounts{.links = 2, .invalid = 1, .repeated = 1}));
    // Options not set here keep their defaults, so the comparison also catches a value that
    // slipped into another option.
    DownloadOptions expected;
    expected.folder = "/srv/下载";
    expected.connectionsPerServer = 5;
    expected.referer = "http://example.org/page";
    expected.userAgent = "Agent/1.0";
    expected.cookie = "a=b; c=d";
    EXPECT_EQ(request.options, expected);
    // The folder is offered again next time.
    EXPECT_EQ(SettingsFile(m_sandbox.path("Vexel.ini")).readText(AddDownloadDialog::kFolderKey, ""),
              "/srv/下载");
    // The temporary dialog lives until the end of the full expression, so the field is still there
    // when its text is read.
    EXPECT_EQ(field<QLineEdit>(*shown(), "add_folder")->text(), "/srv/下载");
}

TEST_F(AddDownloadDialogTest, OneLinkTakesAFileName) {
    auto dialog = shown();
    QTest::keyClicks(edit(*dialog), "ftp://example.org/a.bin");
    auto* fileName = field<QLineEdit>(*dialog, "add_file_name");
    ASSERT_TRUE(fileName->isEnabled());
    fileName->setText("b.bin");
    QTest::keyClick(edit(*dialog), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(dialog->confirmed().has_value());
    EXPECT_EQ(dialog->confirmed()->options.fileName, "b.bin");
    EXPECT_EQ(linkTexts(dialog->confirmed()->batch),
              std::vector<std::string>{"ftp://example.org/a.bin"});
}

// At once unless the user asks for later; then at the time shown, the next
// full hour to begin with.
TEST_F(AddDownloadDialogTest, StartsAtOnceOrAtTheChosenTime) {
    auto dialog = shown();
    QTest::keyClicks(edit(*dialog), "https://example.org/a.iso");
    auto* later = dialog->findChild<QCheckBox*>(AddDownloadDialog::kStartLaterBox);
    auto* time = dialog->findChild<QDateTimeEdit*>(AddDownloadDialog::kStartTimeEdit);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->isEnabled());
    EXPECT_FALSE(dialog->options().startAt.has_value());

    later->setChecked(true);
    EXPECT_TRUE(time->isEnabled());
    // From here on this variable hides the fixture's shown() helper.
    const QDateTime shown = time->dateTime();
    EXPECT_EQ(shown.time().minute(), 0);
    EXPECT_GT(shown, QDateTime::currentDateTime());
    // Opened at 10:20, the dialog offers 11:00: zero minutes, later than now, and 40 minutes
    // ahead, within the 3600 seconds allowed.
    EXPECT_LE(shown, QDateTime::currentDateTime().addSecs(3600));
    // Moving the time by a day shows that the request takes the field's value and not the hour
    // first offered.
    time->setDateTime(shown.addDays(1));
    QTest::keyClick(edit(*dialog), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(dialog->confirmed().has_value());
    EXPECT_EQ(dialog->confirmed()->options.startAt, shown.addDays(1).toSecsSinceEpoch());
}

TEST_F(AddDownloadDialogTest, OptionsTheEngineMustNotGetBlockConfirm) {
    const std::vector<std::pair<const char*, QString>> cases = {
        {"add_folder", "relative/folder"},
        {"add_file_name", "../up.bin"},
        {"add_referer", "http://a/\r\nX-Injected: 1"},
        {"add_user_agent", "agent\x01"},
        {"add_cookie", "a=b\nc=d"},
    };
    // Matched to the cases by index, so a case added above needs its problem at the same position
    // here.
    const std::vector<const char*> problems = {"add_bad_folder", "add_bad_file_name",
                                               "add_bad_header", "add_bad_header",
                                               "add_bad_header"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [label, value] = cases[i];
        auto dialog = shown();
        edit(*dialog)->setPlainText("http://example.org/a.iso");
        ASSERT_TRUE(confirm(*dialog)->isEnabled()) << label;
        field<QLineEdit>(*dialog, label)->setText(value);
        EXPECT_FALSE(confirm(*dialog)->isEnabled()) << label;
        EXPECT_TRUE(showsText(*dialog, QString::fromStdString(translate(problems[i])))) << label;
        // Neither Ctrl+Enter nor Enter in a field gets past it.
        QTest::keyClick(edit(*dialog), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(field<QLineEdit>(*dialog, label), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << label;
        EXPECT_FALSE(dialog->confirmed().has_value()) << label;

        // Emptying the field must enable Confirm again, which shows that the bad value alone
        // blocked it and that each of these options may be left empty.
        field<QLineEdit>(*dialog, label)->clear();
        EXPECT_TRUE(confirm(*dialog)->isEnabled()) << label;
    }
}

TEST_F(AddDownloadDialogTest, EnterAddsALineAndCtrlEnterOrEnterInAFieldConfirms) {
    // Key_Return is the main key and Key_Enter the one on the keypad; both have to behave alike.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        loadLanguage("zh.dat");
        auto dialog = shown();
        // The leading spaces and the trailing tab must be missing from the confirmed link.
        QTest::keyClicks(edit(*dialog), "  https://example.org/a.iso\t");
        QTest::keyClick(edit(*dialog), key);
        QTest::keyClicks(edit(*dialog), "https://example.org/b.iso");
        EXPECT_TRUE(dialog->isVisible()) << "Enter starts a new line";
        QTest::keyClick(edit(*dialog), key, Qt::ControlModifier);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_TRUE(dialog->confirmed().has_value());
        EXPECT_EQ(
            linkTexts(dialog->confirmed()->batch),
            (std::vector<std::string>{"https://example.org/a.iso", "https://example.org/b.iso"}));
    }
    // The loop left the Chinese texts loaded, so this dialog is Chinese too; field() still finds
    // the row because it translates the label the same way.
    auto dialog = shown();
    QTest::keyClicks(edit(*dialog), "https://example.org/a.iso");
    QTest::keyClick(field<QLineEdit>(*dialog, "add_referer"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->confirmed().has_value()) << "Confirm is the default button";
}

TEST_F(AddDownloadDialogTest, DropsAddLinesAndEscapeCancelOrTheCloseBoxQueueNothing) {
    auto dialog = shown();
    QTest::keyClicks(edit(*dialog), "http://example.org/typed");
    // The typed line has no line end, so the dialog has to add one before the dropped path, or the
    // two would run together.
    dropFiles(*dialog, {"/tmp/one.torrent"});
    dropFiles(*dialog, {"/tmp/two.metalink", "/tmp/下载/three.torrent"});
    QMimeData links;
    // A web address is added as it is, whereas a local file's URL is turned into a plain path.
    links.setUrls({QUrl("https://example.org/dragged.iso")});
    drop(*dialog, links);
    QMimeData text;
    text.setText("magnet:?xt=urn:btih:abc\nwords\n");
    drop(*dialog, text);
    EXPECT_EQ(edit(*dialog)->toPlainText(),
              "http://example.org/typed\n/tmp/one.torrent\n/tmp/two.metalink\n"
              "/tmp/下载/three.torrent\nhttps://example.org/dragged.iso\n"
              "magnet:?xt=urn:btih:abc\nwords\n");
    // The six links are the typed one, three files, the dragged address and the magnet link.
    // "words" is the invalid line, and the empty line after it is not counted.
    EXPECT_EQ(dialog->batch().counts(), (BatchCounts{.links = 6, .invalid = 1}));
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClick(edit(*dialog), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->confirmed().has_value());

    auto closed = shown();
    dropFiles(*closed, {"/tmp/one.torrent"});
    closed->close();
    EXPECT_FALSE(closed->isVisible());
    EXPECT_FALSE(closed->confirmed().has_value());

    auto cancelled = shown();
    dropFiles(*cancelled, {"/tmp/one.torrent"});
    auto* cancel = cancelled->findChild<QPushButton*>(AddDownloadDialog::kCancelButton);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QString::fromStdString(translate("add_cancel")));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(cancelled->isVisible());
    EXPECT_FALSE(cancelled->confirmed().has_value());
}

TEST_F(AddDownloadDialogTest, ThousandPastedLinksAreJudgedAtOnce) {
    auto dialog = shown();
    QString block;
    for (int i = 0; i < 1000; ++i) {
        block += QStringLiteral("https://example.org/file-%1.bin\n").arg(i);
    }
    QElapsedTimer timer;
    timer.start();
    edit(*dialog)->insertPlainText(block);
    // The pasted block ends with a line end, so the "x" lands on a line of its own and becomes the
    // one invalid line. The time limit thus covers a key press in a full list as well as the
    // paste.
    QTest::keyClicks(edit(*dialog), "x");
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(showsText(*dialog, "1000 links to add · 1 invalid line"));
    QTest::mouseClick(confirm(*dialog), Qt::LeftButton);
    ASSERT_TRUE(dialog->confirmed().has_value());
    // The invalid line does not block Confirm; it is just left out of the links.
    EXPECT_EQ(dialog->confirmed()->batch.links().size(), 1000u);
}

}  // namespace
}  // namespace vexel

namespace vexel {
namespace {

TEST_F(AddDownloadDialogTest, CategoryBoxShowsTheDecidedOneUntilTheUserPicksAnother) {
    // Unlike the dialogs from shown(), this one gets no settings path and is not shown before the
    // checks, so showsText() would be of no use here.
    AddDownloadDialog dialog;
    auto* box = dialog.findChild<QComboBox*>(AddDownloadDialog::kCategoryBox);
    ASSERT_NE(box, nullptr);
    const struct {
        const char* lines;
        const char* typedName;
        const char* shown;
        const char* id;
        // In these rows an ending read from a web address leaves the category open to change,
        // while a typed name or a magnet link settles it.
        bool settled;
    } kCases[] = {
        {"https://example.org/film.mkv", "", "Video", "video", false},
        // The typed name is what the file will be called.
        {"https://example.org/get?id=7", "notes.pdf", "Documents", "documents", true},
        {"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567", "", "Torrents", "torrents",
         true},
        // The first link decides for all of them.
        {"https://example.org/a.zip\nhttps://example.org/b.mp3", "", "Archives", "archives", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.lines);
        edit(dialog)->setPlainText(QString::fromUtf8(c.lines));
        if (auto* name = field<QLineEdit>(dialog, "add_file_name")) {
            // One dialog serves all rows, so the name is set even when empty; otherwise
            // "notes.pdf" from the second row would still decide the third.
            name->setText(QString::fromUtf8(c.typedName));
        }
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dialog.category().id, c.id);
        EXPECT_EQ(dialog.category().settled, c.settled);
    }

    // The user's pick stays whatever the links say, and is settled.
    box->setCurrentIndex(box->findData(QStringLiteral("music")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is emitted by hand to make this count as a pick.
    emit box->activated(box->currentIndex());
    // This link gave Video in the first row, so Music staying in the box shows that the pick
    // outranks it.
    edit(dialog)->setPlainText(QStringLiteral("https://example.org/film.mkv"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Music"));
    QTest::mouseClick(confirm(dialog), Qt::LeftButton);
    ASSERT_TRUE(dialog.confirmed().has_value());
    EXPECT_EQ(dialog.confirmed()->category, "music");
    EXPECT_TRUE(dialog.confirmed()->categorySettled);
}

}  // namespace
}  // namespace vexel
