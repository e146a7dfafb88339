// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>

#include "base/Translator.h"
#include "gui/DownloadDetailsPane.h"

namespace vexel {
namespace {

// Feeds DownloadDetailsPane with made-up details and reads the result back as cell texts from its
// two tree lists. The first test is one long sequence on a single pane: a torrent, the same
// torrent with newer numbers, a plain link, then nothing, so its steps depend on their order. The
// second builds a new pane per language. Both replace the global Translator before they create a
// pane, and as other tests in the process share that table, the second puts English back at its
// end.
void loadLanguage(const char* file) {
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
}

DownloadDetails torrent() {
    DownloadDetails details;
    details.gid = "2089b05ecca3d829";
    details.hasPeers = true;
    // Values are chosen for their rounding: 40000 bytes are 39.06 KB and show as 39.1 KB, and
    // 20000 of them are 50.0%. 52428800 is exactly 50 times 1024 times 1024. The false at the end
    // of the second file makes it read as not downloaded.
    details.files = {{1, "/home/user/Downloads/album/one.bin", 40000, 20000, true},
                     {2, "/home/user/Downloads/album/two.bin", 52428800, 0, false}};
    // Forty more files, numbered 3 to 42, make the list much taller than the pane, so that there
    // is something to scroll.
    for (int i = 0; i < 40; ++i) {
        details.files.push_back({3 + i, "/home/user/Downloads/album/track" + std::to_string(i),
                                 1048576, 1048576, true});
    }
    // The 1000 and 666 are thousandths: the second peer shows 66.6%. The true marks the first peer
    // as a seeder.
    details.peers = {{"192.0.2.7", 51413, 2048, 0, true, 1000, "Transmission"},
                     {"2001:db8::1", 6881, 0, 512, false, 666, "aria2 1.37.0"}};
    return details;
}

// The row must exist: topLevelItem() returns null outside the list, and the result is used
// unchecked.
QString cell(QTreeWidget* list, int row, int column) {
    return list->topLevelItem(row)->text(column);
}

void keepPicture(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
    EXPECT_TRUE(widget.grab().toImage().save(QStringLiteral(VEXEL_ARTIFACT_DIR "/") + name));
}

TEST(DownloadDetailsPaneTest, ShowsFilesAndPeersAndKeepsSelectionAndScrollOverARefresh) {
    loadLanguage("en.dat");
    DownloadDetailsPane pane;
    // Kept low on purpose, so that 42 rows do not fit and the scroll bar gets a range.
    pane.resize(640, 220);
    pane.show();
    DownloadDetails details = torrent();
    pane.showDetails(details);

    QTreeWidget* files = pane.filesView();
    QTreeWidget* peers = pane.peersView();
    ASSERT_EQ(files->topLevelItemCount(), 42);
    EXPECT_EQ(cell(files, 0, DownloadDetailsPane::FileName),
              QStringLiteral("/home/user/Downloads/album/one.bin"));
    EXPECT_EQ(cell(files, 0, DownloadDetailsPane::FileSize), QStringLiteral("39.1 KB"));
    EXPECT_EQ(cell(files, 0, DownloadDetailsPane::FileProgress), QStringLiteral("50.0%"));
    EXPECT_EQ(cell(files, 1, DownloadDetailsPane::FileSize), QStringLiteral("50.0 MB"));
    EXPECT_EQ(cell(files, 1, DownloadDetailsPane::FileProgress), QStringLiteral("not downloaded"));
    // Only the difference is checked, so the colour of a skipped file may change freely.
    EXPECT_NE(files->topLevelItem(1)->foreground(0).color(),
              files->topLevelItem(0)->foreground(0).color());
    ASSERT_EQ(peers->topLevelItemCount(), 2);
    EXPECT_EQ(cell(peers, 0, DownloadDetailsPane::PeerAddress), QStringLiteral("192.0.2.7:51413"));
    // An IPv6 address is put in brackets, as its own colons would otherwise run into the one
    // before the port.
    EXPECT_EQ(cell(peers, 1, DownloadDetailsPane::PeerAddress),
              QStringLiteral("[2001:db8::1]:6881"));
    EXPECT_EQ(cell(peers, 0, DownloadDetailsPane::PeerClient), QStringLiteral("Transmission"));
    EXPECT_EQ(cell(peers, 1, DownloadDetailsPane::PeerHas), QStringLiteral("66.6%"));
    EXPECT_EQ(cell(peers, 0, DownloadDetailsPane::PeerDownload), QStringLiteral("2.0 KB/s"));
    EXPECT_EQ(cell(peers, 0, DownloadDetailsPane::PeerSeeder), QStringLiteral("\u2713"));
    EXPECT_EQ(cell(peers, 1, DownloadDetailsPane::PeerSeeder), QString());
    EXPECT_TRUE(pane.isTabEnabled(pane.indexOf(peers)));
    keepPicture(pane, QStringLiteral("details_pane_files.png"));
    pane.setCurrentWidget(peers);
    keepPicture(pane, QStringLiteral("details_pane_peers.png"));
    // The file list comes back to the front before it is scrolled.
    pane.setCurrentWidget(files);

    // The user picked a file and scrolled; the next refresh brings progress.
    files->setCurrentItem(files->topLevelItem(30));
    files->scrollToItem(files->topLevelItem(30));
    const int scrolled = files->verticalScrollBar()->value();
    // At 0 the later comparison would also pass for a pane that jumps back to the top.
    ASSERT_GT(scrolled, 0);
    // Kept as a pointer to show that a refresh updates the existing items. Newly made items would
    // lose the selection.
    QTreeWidgetItem* picked = files->topLevelItem(30);
    // The gid stays the same, so this counts as a refresh. 40000 of 40000 bytes gives 100.0%, and
    // 4096 gives 4.0 KB/s.
    details.files[0].completedLength = 40000;
    details.peers[1].downloadSpeed = 4096;
    pane.showDetails(details);
    EXPECT_EQ(files->topLevelItem(30), picked);
    EXPECT_TRUE(picked->isSelected());
    EXPECT_EQ(files->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(cell(files, 0, DownloadDetailsPane::FileProgress), QStringLiteral("100.0%"));
    EXPECT_EQ(cell(peers, 1, DownloadDetailsPane::PeerDownload), QStringLiteral("4.0 KB/s"));

    // Another download: a plain link has no peers to show.
    DownloadDetails page;
    page.gid = "d4c9f1a2b3e4f5a6";
    // With an empty path the name column falls back to the link, and with length 0 the progress
    // stays blank instead of showing a percentage.
    page.files = {{1, "", 0, 0, true, {"http://example.org/page.bin"}}};
    pane.showDetails(page);
    ASSERT_EQ(files->topLevelItemCount(), 1);
    // A new gid starts without a selection, even though a row was selected for the download
    // before.
    EXPECT_FALSE(files->topLevelItem(0)->isSelected());
    EXPECT_EQ(cell(files, 0, DownloadDetailsPane::FileName),
              QStringLiteral("http://example.org/page.bin"));
    EXPECT_EQ(cell(files, 0, DownloadDetailsPane::FileProgress), QString());
    EXPECT_EQ(peers->topLevelItemCount(), 0);
    EXPECT_FALSE(pane.isTabEnabled(pane.indexOf(peers)));

    pane.clear();
    EXPECT_EQ(files->topLevelItemCount(), 0);
    EXPECT_EQ(peers->topLevelItemCount(), 0);
}

TEST(DownloadDetailsPaneTest, SpeaksTheChosenLanguage) {
    // The texts are, in order, the first tab, the second tab and the heading of the name column.
    const std::vector<std::pair<const char*, QStringList>> cases{
        {"en.dat", {QStringLiteral("Files"), QStringLiteral("Peers"), QStringLiteral("File")}},
        {"zh.dat",
         {QStringLiteral("\u6587\u4EF6"), QStringLiteral("\u8282\u70B9"),
          QStringLiteral("\u6587\u4EF6")}},
    };
    for (const auto& [file, texts] : cases) {
        loadLanguage(file);
        DownloadDetailsPane pane;
        // Read before showDetails(), so the titles must be set when the pane is built.
        EXPECT_EQ(pane.tabText(0), texts[0]) << file;
        EXPECT_EQ(pane.tabText(1), texts[1]) << file;
        EXPECT_EQ(pane.filesView()->headerItem()->text(DownloadDetailsPane::FileName), texts[2]);
        pane.showDetails(torrent());
        // Compared through the key, so the wording can change in the language file without
        // touching this test.
        EXPECT_EQ(cell(pane.filesView(), 1, DownloadDetailsPane::FileProgress),
                  QString::fromStdString(translate("details_file_skipped")));
        if (std::string(file) == "zh.dat") {
            pane.resize(640, 220);
            pane.show();
            keepPicture(pane, QStringLiteral("details_pane_files_zh.png"));
        }
    }
    loadLanguage("en.dat");
}

}  // namespace
}  // namespace vexel
