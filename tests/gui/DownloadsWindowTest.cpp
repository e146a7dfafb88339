// SPDX-License-Identifier: MIT
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "base/AppPaths.h"
#include "base/Translator.h"
#include "core/downloads/DownloadHistory.h"
#include "core/downloads/SpeedHistory.h"
#include "core/rpc/RpcClient.h"
#include "core/status/GlobalStatus.h"
#include "gui/ClipboardWatch.h"
#include "gui/DownloadDetailsPane.h"
#include "gui/DownloadsSidePanel.h"
#include "gui/DownloadsWindow.h"
#include "gui/DownloadsWindowHost.h"
#include "gui/SpeedLimitDialog.h"
#include "platform/dbus/DesktopNotifier.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineRequests.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace vexel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ChildProcess;
using test::readFile;

// Runs the downloads window against a live aria2c and a Python web server, both started afresh for
// each test inside a sandbox folder. A typical test adds downloads over RPC, shows the window and
// acts on it through methods, keys, menus or dialogs, then compares the window's model with the
// engine's own answers. The gid ties together a download, its row and its history entry. Window,
// timers and test share one thread, so waiting has to keep the event loop turning: spinUntil()
// does so until a condition holds, and spinFor() for a fixed time, mostly to show that nothing
// more happens.
bool spinUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tried before the clock is read, so one that already holds succeeds at
        // once, whatever the limit.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Without this the window's timers and queued signals would not run and the condition
        // could not come true. It returns early when no event is pending, so the short sleep below
        // keeps the loop from using a whole core.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Events keep being handled during the wait, so a refresh or a late answer gets its chance to
// spoil what the caller checks next. A plain sleep would prove nothing, because the window would
// be frozen too.
void spinFor(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
}

// The menu's entry of that text, or null.
QAction* menuAction(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        // The text must match exactly, including a closing "…" character, and in the language that
        // was loaded when the menu was made.
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The fresh Translator drops the texts of the language before. Call this before making a window
// that is to show the new language. A failed ASSERT ends only this helper; the caller goes on with
// the failure recorded.
void loadLanguage(const char* file) {
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
}

// A real aria2c, a real HTTP server and the window over them.
class DownloadsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadLanguage("en.dat");
        ASSERT_TRUE(engine.start()) << readFile(sandbox.path("engine/aria2c.out"));
        // The client needs the secret and the port of an engine that is already running, so this
        // comes after start().
        ASSERT_TRUE(rpc.initial(engine.secret(), engine.rpcPort()));
        // The folder has to exist before the server is started on it. Files can be written into it
        // later, even in the middle of a test, and are served from then on.
        std::filesystem::create_directories(sandbox.path("served"));
        port = test::freeTcpPort();
        httpServer = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                                     std::to_string(port), "--directory", sandbox.path("served")},
            sandbox.path("http.log"));
        // The new process takes a moment before it listens. A link added earlier would fail with a
        // refused connection instead of the answer the test is about.
        ASSERT_TRUE(test::waitForPort(port, 10s));
    }

    // A name that was not written under "served" gives a 404, which is how the tests make a
    // download fail. An empty name gives the server's root with its closing slash, as
    // makeTorrent() needs it.
    std::string link(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }

    // Adds a link with per-download options; its gid, or "" when refused.
    std::string add(const std::string& uri, const json& options) {
        return test::addLink(rpc, uri, options);
    }

    // The engine's own status of a download, read back around the window.
    std::string engineStatus(const std::string& gid) {
        const json result = rpc.multicall(json::array(
            {{{"methodName", "aria2.tellStatus"}, {"params", {gid, json::array({"status"})}}}}));
        // In a multicall answer a successful call is wrapped in an array of one, so the status
        // object is at result[0][0]. A failed call is an object instead, as for a gid the engine
        // no longer knows, and reads as "gone". So does an answer that is empty or no array at
        // all.
        if (!result.is_array() || result.empty() || !result[0].is_array()) {
            return "gone";
        }
        return result[0][0].value("status", "");
    }

    // A torrent of a folder of two files, seeded from the HTTP server.
    std::string makeTorrent() {
        // The folder lies under "served" because the torrent names the server's root as its web
        // seed: the engine adds the torrent's name and the file's path to it, as in
        // "album/one.bin". No other peer is needed to get the 90,000 bytes. The folder's name also
        // becomes the torrent's, which is how tests find its row.
        std::filesystem::create_directories(sandbox.path("served/album"));
        test::writeFile(sandbox.path("served/album/one.bin"), std::string(40000, 'a'));
        test::writeFile(sandbox.path("served/album/two.bin"), std::string(50000, 'b'));
        const std::string torrent = sandbox.path("album.torrent");
        ChildProcess mktorrent(
            {"mktorrent", "-w", link(""), "-o", torrent, sandbox.path("served/album")},
            sandbox.path("mktorrent.log"));
        EXPECT_EQ(mktorrent.waitFor(30s), 0) << readFile(sandbox.path("mktorrent.log"));
        return torrent;
    }

    // The one row shown with `name` that is not `otherGid`; nullptr if none.
    const DownloadRow* shownByName(DownloadsWindow& window, const std::string& name,
                                   const std::string& otherGid = {}) {
        // The pointer leads into the model's own list, which a refresh may replace. Callers read
        // it before events run again and look the row up anew on each try. With `otherGid` left
        // empty no row is passed over.
        for (const DownloadRow& row : window.model().allRows()) {
            if (row.name == name && row.gid != otherGid) {
                return &row;
            }
        }
        return nullptr;
    }

    // The gids of the engine's waiting queue, front first.
    std::vector<std::string> waitingOrder() { return test::waitingGids(rpc); }

    // This is a copy of the row as it is now: it stays usable after the next refresh but does not
    // follow it. A gid without a row gives an empty optional, so a test that waits for a row
    // checks has_value() before reading the state.
    std::optional<DownloadRow> shown(DownloadsWindow& window, const std::string& gid) {
        return window.model().rowAt(window.model().rowOf(gid));
    }

    // Whatever was selected before is dropped. Tests that need several rows call this for the
    // first and add the others with the Select flag alone. The row must be in the list already, or
    // the ASSERT ends this helper with nothing selected.
    void select(DownloadsWindow& window, const std::string& gid) {
        const int row = window.model().rowOf(gid);
        ASSERT_GE(row, 0);
        window.view()->selectionModel()->select(
            window.model().index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // What the window shows, kept as a picture for review beside the build.
    static void keepPicture(QWidget& window, const QString& name) {
        QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
        // grab() draws the widget into a pixmap by itself, so another window lying over it does
        // not show in the picture.
        const QImage image = window.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/") + name));
    }

    // The order of these members matters: the engine's folder is made from the sandbox's path, so
    // the sandbox is built first. Members are destroyed in reverse, so the server and the engine
    // are gone before the sandbox is.
    test::Sandbox sandbox;
    test::TestEngine engine{sandbox.path("engine")};
    RpcClient rpc;
    int port = 0;
    std::unique_ptr<ChildProcess> httpServer;
};

TEST_F(DownloadsWindowTest, ListsLinkTorrentAndFailedDownloadsAndFiltersThem) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    // At 1 KiB a second, 500,000 bytes take about eight minutes, far longer than the 20 seconds
    // spinUntil() allows.
    test::writeFile(sandbox.path("served/slow.bin"), std::string(500000, 's'));
    const std::string done = add(link("page.bin"), json::object());
    const std::string failed = add(link("missing.bin"), json::object());
    // Still running while the window looks.
    const std::string running = add(link("slow.bin"), {{"max-download-limit", "1K"}});
    // No gid is kept from this call, so the torrent's row is looked for by its name further down.
    ASSERT_EQ(rpc.addTorrent(makeTorrent()).status, AddStatus::Added);
    ASSERT_FALSE(done.empty());
    ASSERT_FALSE(failed.empty());

    DownloadsWindow window(rpc);
    window.show();
    // The downloads settle at different moments, so one condition asks for all of it together:
    // four rows, and the three links each in its final state. The values read below then no longer
    // change.
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<DownloadRow> page = shown(window, done);
        const std::optional<DownloadRow> error = shown(window, failed);
        const std::optional<DownloadRow> active = shown(window, running);
        return window.model().rowCount() == 4 && page.has_value() &&
               page->state == DownloadState::Complete && error.has_value() &&
               error->state == DownloadState::Error && active.has_value() &&
               active->state == DownloadState::Active;
    })) << window.model().rowCount();

    const std::optional<DownloadRow> page = shown(window, done);
    EXPECT_EQ(page->name, "page.bin");
    EXPECT_EQ(page->totalLength, 70000u);
    // Progress is counted in thousandths: 70,000 of 70,000 bytes gives 1000.
    EXPECT_EQ(page->progressPerMille(), 1000);
    EXPECT_EQ(page->dir, engine.downloadDir());
    const std::optional<DownloadRow> error = shown(window, failed);
    EXPECT_EQ(error->name, "missing.bin");
    // The engine's text and code for an HTTP 404.
    EXPECT_EQ(error->errorMessage, "Resource not found");
    EXPECT_EQ(error->errorCode, "3");
    const int errorRow = window.model().rowOf(failed);
    // Vexel's own words for the engine's code.
    EXPECT_EQ(window.model().index(errorRow, DownloadsModel::Error).data().toString(),
              QStringLiteral("The file was not found on the server."));
    EXPECT_EQ(window.model().index(errorRow, DownloadsModel::Status).data().toString(),
              QStringLiteral("Failed"));
    bool torrentShown = false;
    for (const DownloadRow& row : window.model().allRows()) {
        torrentShown = torrentShown || row.name == "album";
    }
    EXPECT_TRUE(torrentShown);
    EXPECT_TRUE(window.totalsLabel()->text().startsWith(QStringLiteral("4 downloads")))
        << window.totalsLabel()->text().toStdString();

    // rowCount() counts what passes the filter. Going back to All at the end gives four again, so
    // a filter hides rows and does not drop them.
    window.setFilter(DownloadFilter::Failed);
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().rowAt(0)->gid, failed);
    window.setFilter(DownloadFilter::Waiting);
    EXPECT_EQ(window.model().rowCount(), 0);
    window.setFilter(DownloadFilter::All);
    EXPECT_EQ(window.model().rowCount(), 4);
}

TEST_F(DownloadsWindowTest, ShowFailedSelectsTheFailedOnesOnceTheListArrives) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    const std::string done = add(link("page.bin"), json::object());
    const std::string failedOne = add(link("missing-1.bin"), json::object());
    const std::string failedTwo = add(link("missing-2.bin"), json::object());
    // All three are settled in the engine before the window exists, so its first list can hold
    // both failures already.
    ASSERT_TRUE(spinUntil([&] {
        return engineStatus(done) == "complete" && engineStatus(failedOne) == "error" &&
               engineStatus(failedTwo) == "error";
    }));
    DownloadsWindow window(rpc);
    // A filter that hides them is left, so they can be seen.
    window.setFilter(DownloadFilter::Active);
    // The model has no rows yet at this point, so the wish to select has to be remembered until
    // the engine has answered. No show() is needed before it.
    window.showFailed();
    EXPECT_TRUE(window.isVisible());
    std::set<std::string> selected;
    ASSERT_TRUE(spinUntil([&] {
        // The condition runs many times. Without clearing, gids from an earlier try would stay in
        // the set and could make up the two.
        selected.clear();
        for (const QModelIndex& index : window.view()->selectionModel()->selectedRows()) {
            selected.insert(window.model().rowAt(index.row())->gid);
        }
        return selected.size() == 2;
    }));
    EXPECT_EQ(selected, (std::set<std::string>{failedOne, failedTwo}));
    EXPECT_EQ(window.model().filter(), DownloadFilter::All);

    // Shown again later: the selection follows the failed ones, not the user's.
    window.hide();
    select(window, done);
    window.showFailed();
    // A fixed wait, not spinUntil(): refreshes that come after the selection was made must leave
    // it as it is.
    spinFor(1500ms);
    selected.clear();
    for (const QModelIndex& index : window.view()->selectionModel()->selectedRows()) {
        selected.insert(window.model().rowAt(index.row())->gid);
    }
    EXPECT_EQ(selected, (std::set<std::string>{failedOne, failedTwo}));
}

// The host makes the window only once this computer's engine is set, and one
// only; the failed downloads' notification action opens it, and what the
// window asks to add comes out of the host.
TEST_F(DownloadsWindowTest, HostMakesOneWindowOnceTheEngineIsSetAndPassesItsRequestsOn) {
    DesktopNotifier notifier([](const QString&, int) {});
    DownloadHistory history;
    DownloadsWindowHost host(notifier, history);
    emit notifier.failedDownloadsRequested();
    // Neither the wish to open the window nor a speed sample makes the window while no engine is
    // set. Both are simply taken.
    host.addSpeedSample(GlobalStatus{}, SpeedSampler::Clock::now());
    EXPECT_EQ(host.madeWindow(), nullptr);

    // Both paths point into the sandbox, so nothing the window may keep lands among the settings
    // or downloads of whoever runs the test.
    AppPaths paths;
    paths.iniPath = sandbox.path("Vexel.ini");
    paths.downloadDir = sandbox.path("downloads");
    host.setEngine(rpc, paths);
    // The same signal as before, now with an engine set, makes the window and shows it. window()
    // then hands out that one and makes no second.
    emit notifier.failedDownloadsRequested();
    DownloadsWindow* window = host.madeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(&host.window(), window);

    QSignalSpy added(&host, &DownloadsWindowHost::addRequested);
    QSignalSpy dropped(&host, &DownloadsWindowHost::linksDropped);
    // The signals are emitted by hand, as the window would after a paste or a drop. A count of one
    // on each spy shows that each is passed on once and that the two are not mixed up.
    emit window->addRequested({QStringLiteral("http://a.example/1")});
    emit window->linksDropped({QStringLiteral("http://a.example/2")});
    ASSERT_EQ(added.count(), 1);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(added[0][0].toStringList(), QStringList{QStringLiteral("http://a.example/1")});
    EXPECT_EQ(dropped[0][0].toStringList(), QStringList{QStringLiteral("http://a.example/2")});
}

TEST_F(DownloadsWindowTest, PauseResumeAndRemoveReachTheEngine) {
    // 2,000,000 bytes at 1 KiB a second take over half an hour. The download is added paused, so
    // the first state the window shows is known beforehand.
    test::writeFile(sandbox.path("served/slow.bin"), std::string(2000000, 's'));
    // Held at 1 KiB/s, the download stays active for the whole test.
    const std::string gid =
        add(link("slow.bin"), {{"pause", "true"}, {"max-download-limit", "1K"}});
    ASSERT_FALSE(gid.empty());

    DownloadsWindow window(rpc);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return shown(window, gid).has_value(); }));
    EXPECT_EQ(shown(window, gid)->state, DownloadState::Paused);

    // The steps build on one another: resume needs the paused download from the start, and pause
    // needs the active one that resume leaves. A new step has to begin where the one before it
    // ends.
    const struct {
        const char* what;
        void (DownloadsWindow::*action)();
        const char* engineStatus;
        DownloadState shownState;
    } kSteps[] = {
        {"resume", &DownloadsWindow::resumeSelected, "active", DownloadState::Active},
        {"pause", &DownloadsWindow::pauseSelected, "paused", DownloadState::Paused},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        select(window, gid);
        (window.*step.action)();
        EXPECT_TRUE(spinUntil([&] { return engineStatus(gid) == step.engineStatus; }))
            << engineStatus(gid);
        // The engine changes first and the window learns of it with a later refresh, so the two
        // are waited for separately.
        EXPECT_TRUE(spinUntil([&] {
            const std::optional<DownloadRow> row = shown(window, gid);
            return row.has_value() && row->state == step.shownState;
        }));
    }
    // The engine drops a paused download it removes, and the window with it.
    select(window, gid);
    // Called with the flag, removeSelected() goes ahead at once. Called without it, as in
    // RemoveAsksAndDeletesTheFilesOnlyWhenTold, it puts up a question first.
    window.removeSelected(false);
    EXPECT_TRUE(spinUntil([&] { return engineStatus(gid) == "gone"; })) << engineStatus(gid);
    EXPECT_TRUE(spinUntil([&] { return window.model().rowCount() == 0; }));
}

TEST_F(DownloadsWindowTest, HistoryRowsComeBackAfterARestartAndRemoveFromListForgetsThem) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    test::writeFile(sandbox.path("served/kept.bin"), std::string(30000, 'k'));
    const std::string done = add(link("page.bin"), json::object());
    const std::string failed = add(link("missing.bin"), json::object());
    const std::string kept = add(link("kept.bin"), json::object());
    const std::string later = add(link("later.bin"), {{"pause", "true"}});
    ASSERT_TRUE(spinUntil([&] {
        return engineStatus(done) == "complete" && engineStatus(failed) == "error" &&
               engineStatus(kept) == "complete";
    }));
    DownloadHistory history;
    ASSERT_TRUE(history.open(sandbox.path("state/history.sqlite")));
    // Recorded as the worker does it: from the engine's own answer.
    for (const std::string& gid : {done, failed, kept}) {
        ASSERT_TRUE(history.recordStatus(rpc.tellStatus(gid, DownloadHistory::statusKeys())))
            << gid;
    }
    // What a restart does to the engine's list: these two are forgotten.
    ASSERT_TRUE(rpc.removeDownloadResult(done));
    ASSERT_TRUE(rpc.removeDownloadResult(failed));

    DownloadsWindow window(rpc, &history);
    window.show();
    // "kept" and "later" come from the engine, "done" and "failed" from the history. "kept" is in
    // both and makes one row, so there are four and not five.
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 4; }))
        << window.model().rowCount();
    const std::optional<DownloadRow> page = shown(window, done);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->fromHistory);
    EXPECT_EQ(page->state, DownloadState::Complete);
    EXPECT_EQ(page->name, "page.bin");
    EXPECT_EQ(page->totalLength, 70000u);
    EXPECT_EQ(page->dir, engine.downloadDir());
    const std::optional<DownloadRow> error = shown(window, failed);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->fromHistory);
    EXPECT_EQ(error->state, DownloadState::Error);
    EXPECT_EQ(error->errorMessage, "Resource not found");
    EXPECT_EQ(error->link, link("missing.bin"));
    // Still in the engine's list: shown once, as the engine has it.
    ASSERT_TRUE(shown(window, kept).has_value());
    EXPECT_FALSE(shown(window, kept)->fromHistory);
    window.setFilter(DownloadFilter::Failed);
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().rowAt(0)->gid, failed);
    window.setFilter(DownloadFilter::All);

    // A history row, an engine row and a paused download: the paused one is
    // not finished, so it stays.
    select(window, done);
    // Select without Clear adds to the row already selected. Each row number is looked up just
    // before it is used, since a gid stays with its download while its place in the list can
    // change.
    for (const std::string& gid : {kept, later}) {
        window.view()->selectionModel()->select(
            window.model().index(window.model().rowOf(gid), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    window.removeSelectedFromList();
    // Of the four rows "done" and "kept" go, one known only to the history and one that both the
    // engine and the history have. "failed" was not selected.
    EXPECT_TRUE(spinUntil([&] { return window.model().rowCount() == 2; }));
    EXPECT_TRUE(shown(window, failed).has_value());
    EXPECT_TRUE(shown(window, later).has_value());

    // The plain Remove of a finished row forgets it too, or the history
    // would bring it straight back.
    select(window, failed);
    window.removeSelected(false);
    EXPECT_TRUE(spinUntil([&] { return window.model().rowCount() == 1; }));
    // Time for further refreshes: a row forgotten only in the list would be back by the end of it.
    spinFor(1500ms);
    EXPECT_EQ(window.model().rowCount(), 1);

    // Recorded while the window is shown (a download finishing): it comes
    // with a refresh, as the history has it.
    DownloadRow finished;
    // The engine never had this gid, so the row can reach the window only through the history.
    // Together with the paused "later" it makes the two rows counted at the end.
    finished.gid = "0123456789abcdef";
    finished.name = "finished-now.bin";
    finished.state = DownloadState::Complete;
    finished.totalLength = 42;
    ASSERT_TRUE(history.record(finished));
    ASSERT_TRUE(spinUntil([&] { return shown(window, finished.gid).has_value(); }));
    EXPECT_TRUE(shown(window, finished.gid)->fromHistory);
    EXPECT_EQ(shown(window, finished.gid)->name, "finished-now.bin");
    EXPECT_EQ(window.model().rowCount(), 2);
}

TEST_F(DownloadsWindowTest, AsksTheEngineNothingWhileHiddenOrClosed) {
    add(link("never.bin"), {{"pause", "true"}});
    // The test and the window share one client and so one counter. Until the checks are done the
    // test must send nothing itself; a call of engineStatus() here would be counted as the
    // window's.
    const long before = rpc.requestsSent();
    DownloadsWindow window(rpc);
    spinFor(2500ms);
    EXPECT_EQ(rpc.requestsSent(), before) << "created, never shown";

    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 1; }));
    spinFor(2200ms);
    // One request for showing the window and at least one more from a repeated refresh. The exact
    // number depends on timing, so only the lower bound is checked.
    EXPECT_GE(rpc.requestsSent() - before, 2) << "refreshed again while shown";

    // Hiding and closing are tried in turn on the same window. It has to survive being closed,
    // because showAndRaise() brings it back at the end of each round and must start the requests
    // again.
    for (const auto& leave : {std::function<void()>([&] { window.hide(); }),
                              std::function<void()>([&] { window.close(); })}) {
        leave();
        EXPECT_FALSE(window.isVisible());
        spinFor(300ms);  // a request already on its way may still finish
        // The new starting point is taken after the pause, so that an answer still under way when
        // the window left is not held against it.
        const long hidden = rpc.requestsSent();
        spinFor(2500ms);
        EXPECT_EQ(rpc.requestsSent(), hidden);
        window.showAndRaise();
        EXPECT_TRUE(spinUntil([&] { return rpc.requestsSent() > hidden; }));
    }
}

TEST_F(DownloadsWindowTest, RetryAddsAFailedDownloadAgainWithItsOptions) {
    // "out" is what makes the retry recognisable: the link ends in "late.bin", so a new download
    // named "renamed.bin" must have been given the old one's options.
    const json options = {{"out", "renamed.bin"},
                          {"referer", "http://page.example/"},
                          {"header", json::array({"X-Vexel-Test: 1"})}};
    const std::string failed = add(link("late.bin"), options);
    ASSERT_TRUE(spinUntil([&] { return engineStatus(failed) == "error"; }));
    // The server has it now.
    test::writeFile(sandbox.path("served/late.bin"), std::string(60000, 'l'));

    DownloadsWindow window(rpc);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return shown(window, failed).has_value(); }));
    select(window, failed);
    // The menu is built for the rows selected at that moment, so the selection comes first. The
    // caller owns it, and the actions found in it live no longer than it does.
    const std::unique_ptr<QMenu> menu = window.contextMenu();
    const QList<QAction*> actions = menu->actions();
    const auto retry = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
        return action->text() == QStringLiteral("Retry");
    });
    ASSERT_NE(retry, actions.end());
    EXPECT_TRUE((*retry)->isEnabled());
    window.retrySelected();

    const DownloadRow* again = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // The failed row has the same name and may still be listed for a while, so its gid is
        // passed over. Otherwise the old row could be taken for the new one.
        again = shownByName(window, "renamed.bin", failed);
        return again != nullptr && again->state == DownloadState::Complete;
    }));
    EXPECT_EQ(engineStatus(failed), "gone") << "the failed one is replaced";
    EXPECT_EQ(window.model().rowOf(failed), -1);
}

TEST_F(DownloadsWindowTest, MovesWaitingDownloadsInTheEnginesQueue) {
    // Paused downloads stay in the engine's waiting queue and none of them starts, so nothing but
    // the moves below changes the order.
    const std::string first = add(link("q1.bin"), {{"pause", "true"}});
    const std::string second = add(link("q2.bin"), {{"pause", "true"}});
    const std::string third = add(link("q3.bin"), {{"pause", "true"}});
    DownloadsWindow window(rpc);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 3; }));

    select(window, third);
    // -1 is one place towards the front: first, second, third becomes first, third, second.
    window.moveSelected(-1);
    EXPECT_TRUE(spinUntil([&] {
        return waitingOrder() == std::vector<std::string>{first, third, second};
    }));
    select(window, first);
    // 1 is one place towards the back: "first" changes places with "third", which gives third,
    // first, second.
    window.moveSelected(1);
    EXPECT_TRUE(spinUntil([&] {
        return waitingOrder() == std::vector<std::string>{third, first, second};
    }));
    // The list follows the engine's queue.
    EXPECT_TRUE(spinUntil([&] {
        return window.model().rowAt(0)->gid == third && window.model().rowAt(1)->gid == first;
    }));
}

TEST_F(DownloadsWindowTest, RemoveAsksAndDeletesTheFilesOnlyWhenTold) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    test::writeFile(sandbox.path("served/slow.bin"), std::string(2000000, 's'));
    // This file lies beside the downloads but belongs to none of them. It is read again after the
    // deletion to show that only the downloads' own files go.
    test::writeFile(engine.downloadDir() + "/unrelated.txt", "keep me");
    const std::string done = add(link("page.bin"), json::object());
    const std::string running = add(link("slow.bin"), {{"max-download-limit", "2K"}});
    // The engine keeps a ".aria2" file beside an unfinished download. Waiting for it makes sure
    // that there is a part file and its companion to delete later on.
    ASSERT_TRUE(spinUntil([&] {
        return engineStatus(done) == "complete" &&
               std::filesystem::exists(engine.downloadDir() + "/slow.bin.aria2");
    }));
    DownloadsWindow window(rpc);
    // The window asks this function which folders are for downloads. The next test shows what
    // hangs on it: a finished file in another folder is counted among those that stay.
    window.setDownloadFolders([this] { return std::vector<std::string>{engine.downloadDir()}; });
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 2; }));
    // select() clears and picks the first, then the second is added. Both removals begin with
    // this, so the second does not depend on what the cancelled one left selected.
    const auto selectBoth = [&] {
        select(window, done);
        window.view()->selectionModel()->select(
            window.model().index(window.model().rowOf(running), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // The question does not block, so the test goes on and has to look for the box until it is
    // visible. `count` is the digit its text must contain, "2" for two downloads. The tick is set
    // both ways explicitly, so the outcome does not depend on how the box starts.
    const auto answer = [&](QMessageBox::StandardButton button, bool deleteFiles, QChar count) {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            box = window.findChild<QMessageBox*>(QStringLiteral("removeDownloadsBox"));
            return box != nullptr && box->isVisible();
        }));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(count)) << box->text().toStdString();
        box->checkBox()->setChecked(deleteFiles);
        box->button(button)->click();
    };

    // Cancelled by Delete's question: nothing happens.
    selectBoth();
    window.view()->setFocus();
    QTest::keyClick(window.view(), Qt::Key_Delete);
    // The box is ticked and then cancelled: the tick alone must not delete or remove anything.
    answer(QMessageBox::Cancel, true, QLatin1Char('2'));
    spinFor(1500ms);
    EXPECT_EQ(engineStatus(done), "complete");
    EXPECT_EQ(engineStatus(running), "active");

    selectBoth();
    window.removeSelected();
    answer(QMessageBox::Yes, true, QLatin1Char('2'));
    EXPECT_TRUE(spinUntil([&] { return window.model().rowCount() == 0; }));
    // The files are waited for separately, because the rows may leave the list before the files
    // leave the disk. The part file and its ".aria2" file both have to go.
    EXPECT_TRUE(spinUntil([&] {
        return !std::filesystem::exists(engine.downloadDir() + "/slow.bin") &&
               !std::filesystem::exists(engine.downloadDir() + "/slow.bin.aria2");
    }));
    EXPECT_FALSE(std::filesystem::exists(engine.downloadDir() + "/page.bin"));
    EXPECT_EQ(engineStatus(done), "gone");
    EXPECT_EQ(engineStatus(running), "gone");
    EXPECT_EQ(readFile(engine.downloadDir() + "/unrelated.txt"), "keep me");

    // Without the box ticked the file stays.
    const std::string again = add(link("page.bin"), {{"out", "again.bin"}});
    ASSERT_TRUE(spinUntil([&] { return engineStatus(again) == "complete"; }));
    ASSERT_TRUE(spinUntil([&] { return shown(window, again).has_value(); }));
    select(window, again);
    window.removeSelected();
    answer(QMessageBox::Yes, false, QLatin1Char('1'));
    EXPECT_TRUE(spinUntil([&] { return engineStatus(again) == "gone"; }));
    EXPECT_TRUE(std::filesystem::exists(engine.downloadDir() + "/again.bin"));
}

// Failed links named after files that were there before: one in the download
// folder (as a browser's file name would), one in a folder the engine was told
// by somebody else, and a finished one there too. The question says that none
// of them would go.
TEST_F(DownloadsWindowTest, RemoveTellsWhichFilesWouldGoAndWhichStay) {
    const std::string outside = sandbox.path("outside");
    std::filesystem::create_directories(outside);
    test::writeFile(outside + "/victim.txt", "theirs");
    test::writeFile(engine.downloadDir() + "/important.txt", "mine");
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    // The order matters for the checks below: the first two fail with a 404 and the third
    // finishes. The first two ask for the names of files that already exist, so what lies there
    // was not written by the engine.
    const std::vector<std::string> gids = {
        add(link("missing-A"), {{"dir", outside}, {"out", "victim.txt"}}),
        add(link("missing-B"), {{"out", "important.txt"}}),
        add(link("page.bin"), {{"dir", outside}, {"out", "written.bin"}})};
    ASSERT_TRUE(spinUntil([&] {
        return engineStatus(gids[0]) == "error" && engineStatus(gids[1]) == "error" &&
               engineStatus(gids[2]) == "complete";
    }));
    DownloadsWindow window(rpc);
    window.setDownloadFolders([this] { return std::vector<std::string>{engine.downloadDir()}; });
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 3; }));
    window.view()->selectAll();
    window.removeSelected();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // A visible box is not enough here: the text about the files may be filled in later, so it
        // is waited for as well.
        box = window.findChild<QMessageBox*>(QStringLiteral("removeDownloadsBox"));
        return box != nullptr && !box->informativeText().isEmpty();
    }));
    // The question says what would go and what stays.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("0 file(s)")))
        << box->informativeText().toStdString();
    // All three stay, on different grounds: "victim.txt" and "written.bin" lie outside the one
    // download folder, while "important.txt" lies in it but its download failed and wrote nothing.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("3 stay")));
    EXPECT_TRUE(box->detailedText().contains(QString::fromStdString(outside + "/victim.txt")));
    box->checkBox()->setChecked(true);
    box->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(spinUntil([&] { return window.model().rowCount() == 0; }));
}

TEST_F(DownloadsWindowTest, PauseAllResumeAllAndClearFinished) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    test::writeFile(sandbox.path("served/slow.bin"), std::string(2000000, 's'));
    const std::string done = add(link("page.bin"), json::object());
    const std::string failed = add(link("missing.bin"), json::object());
    // One link is added twice, so each gets its own file name; otherwise both would write to
    // "slow.bin". At 1 KiB a second neither finishes during the test.
    const std::string one = add(link("slow.bin"), {{"max-download-limit", "1K"}, {"out", "1.bin"}});
    const std::string two = add(link("slow.bin"), {{"max-download-limit", "1K"}, {"out", "2.bin"}});
    ASSERT_TRUE(spinUntil(
        [&] { return engineStatus(done) == "complete" && engineStatus(failed) == "error"; }));
    DownloadsWindow window(rpc);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 4; }));

    window.pauseAll();
    // Each status is asked from the engine itself, so this does not depend on what the window
    // happens to show at the time.
    EXPECT_TRUE(
        spinUntil([&] { return engineStatus(one) == "paused" && engineStatus(two) == "paused"; }));
    // Resumed; the test server cannot serve a range, so one may fail then.
    window.resumeAll();
    EXPECT_TRUE(spinUntil([&] {
        return engineStatus(one) != "paused" && engineStatus(two) != "paused";
    })) << engineStatus(one)
        << " " << engineStatus(two);
    // The failed ones stay to be retried.
    window.clearFinished();
    // Four rows less "page.bin": the failed one and the two others stay.
    EXPECT_TRUE(spinUntil([&] { return window.model().rowCount() == 3; }));
    EXPECT_EQ(engineStatus(done), "gone");
    EXPECT_EQ(engineStatus(failed), "error");
}

TEST_F(DownloadsWindowTest, AnEmptyListSaysWhatToDoUntilTheFirstDownload) {
    loadLanguage("en.dat");
    DownloadsWindow window(rpc);
    window.show();
    // The note is waited for because an empty model alone does not yet mean an empty list: the
    // engine has to answer first.
    ASSERT_TRUE(spinUntil([&] { return window.emptyNote()->isVisible(); }));
    EXPECT_EQ(window.emptyNote()->text(), QString::fromStdString(translate("downloads_empty")));
    // The note has to lie wholly within the visible part of the list, so that its text is not cut
    // off at an edge.
    EXPECT_TRUE(window.view()->viewport()->rect().contains(window.emptyNote()->geometry()));
    // The comma belongs to the check. With it, "1 download," below would not match "1 downloads,",
    // so the singular form is tested too.
    EXPECT_TRUE(window.totalsLabel()->text().startsWith("0 downloads,"))
        << window.totalsLabel()->text().toStdString();
    add(link("later.bin"), {{"pause", "true"}});
    EXPECT_TRUE(spinUntil([&] { return !window.emptyNote()->isVisible(); }));
    EXPECT_TRUE(window.totalsLabel()->text().startsWith("1 download,"))
        << window.totalsLabel()->text().toStdString();
    // A search that finds nothing is not an empty list.
    window.searchBox()->setText(QStringLiteral("nothing like it"));
    spinFor(1500ms);
    // No row passes the search, but the paused download is still there. The note must go by the
    // whole list and not by rowCount().
    EXPECT_EQ(window.model().rowCount(), 0);
    EXPECT_FALSE(window.emptyNote()->isVisible());
}

TEST_F(DownloadsWindowTest, ClearFinishedAndClearHistoryLeaveWhatIsNotStopped) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    const std::string done = add(link("page.bin"), json::object());
    const std::string failed = add(link("missing.bin"), json::object());
    const std::string paused = add(link("later.bin"), {{"pause", "true"}});
    ASSERT_TRUE(spinUntil(
        [&] { return engineStatus(done) == "complete" && engineStatus(failed) == "error"; }));
    DownloadHistory history;
    ASSERT_TRUE(history.open(sandbox.path("state/history.sqlite")));
    for (const std::string& gid : {done, failed}) {
        ASSERT_TRUE(history.recordStatus(rpc.tellStatus(gid, DownloadHistory::statusKeys())));
    }
    // A long history the engine forgot: every third one failed.
    for (int i = 0; i < 3000; ++i) {
        DownloadRow entry;
        entry.gid = "old" + std::to_string(i);
        entry.name = entry.gid + ".bin";
        entry.state = i % 3 == 0 ? DownloadState::Error : DownloadState::Complete;
        entry.finishedTime = 1700000000 + i;
        ASSERT_TRUE(history.record(entry));
    }
    DownloadsWindow window(rpc, &history);
    window.show();
    // 3000 old entries plus the three added links. "done" and "failed" are in the engine and in
    // the history, and each counts once.
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 3003; }))
        << window.model().rowCount();

    window.clearFinished();
    // The 2000 finished old entries and "done" go. 1000 failed old ones, "failed" and the paused
    // download stay: 1002.
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 1002; }))
        << window.model().rowCount();
    EXPECT_EQ(engineStatus(done), "gone");
    EXPECT_TRUE(shown(window, failed).has_value());

    // Opens the question and answers it. The number expected in it is 1001, the 1000 old failures
    // and "failed"; the paused download is not part of the history. The number is compared in the
    // system locale's form, as that may put a separator after the thousands.
    const auto answer = [&](QMessageBox::StandardButton button) {
        window.clearHistory();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            box = window.findChild<QMessageBox*>(QStringLiteral("clearHistoryBox"));
            return box != nullptr && box->isVisible();
        }));
        // The engine's failed one is in the history too: counted once.
        EXPECT_TRUE(box->text().contains(QLocale::system().toString(1001)))
            << box->text().toStdString();
        box->button(button)->click();
    };
    answer(QMessageBox::Cancel);
    spinFor(1500ms);
    EXPECT_EQ(window.model().rowCount(), 1002);
    answer(QMessageBox::Yes);
    // Only the paused download is left. The failed one has to go from the engine's list too, or
    // the next refresh would show it again.
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 1; }))
        << window.model().rowCount();
    EXPECT_TRUE(shown(window, paused).has_value());
    EXPECT_EQ(engineStatus(failed), "gone");
    EXPECT_TRUE(history.entries().empty());
    // Clearing the history drops entries, not files: what was downloaded stays on the disk.
    EXPECT_TRUE(std::filesystem::exists(engine.downloadDir() + "/page.bin"));
}

TEST_F(DownloadsWindowTest, KeysMenuAndDropsDoWhatTheHandExpects) {
    const std::string gid = add(link("held.bin"), {{"pause", "true"}});
    DownloadsWindow window(rpc);
    // The keys below act on the widget that has the focus, so the window is raised as well as
    // shown.
    window.showAndRaise();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 1; }));
    select(window, gid);
    window.view()->setFocus();

    // Space resumes a paused one (the link goes nowhere: it fails or waits).
    QTest::keyClick(window.view(), Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return engineStatus(gid) != "paused"; }));

    QSignalSpy added(&window, &DownloadsWindow::addRequested);
    // Two lines make one request with two links, and the line break at the end adds no empty third
    // entry.
    QApplication::clipboard()->setText(QStringLiteral("http://a.example/1\nhttp://a.example/2\n"));
    QTest::keyClick(window.view(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toStringList(), (QStringList{QStringLiteral("http://a.example/1"),
                                                       QStringLiteral("http://a.example/2")}));

    QTest::keyClick(window.view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window.searchBox()->hasFocus());
    // Typed into the search box, Space and Ctrl+V are the box's own.
    QApplication::clipboard()->setText(QStringLiteral("held"));
    QTest::keyClick(window.searchBox(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(window.searchBox(), Qt::Key_Space);
    // "held" came from the paste and the blank from the Space key. The spy still counts one
    // request, so Ctrl+V did not also reach the window.
    EXPECT_EQ(window.searchBox()->text(), QStringLiteral("held "));
    EXPECT_EQ(added.size(), 1);

    QSignalSpy dropped(&window, &DownloadsWindow::linksDropped);
    const std::string torrent = makeTorrent();
    QMimeData mime;
    // A web link and a local file in one drop, to show that both kinds come out together in a
    // single signal.
    mime.setUrls({QUrl(QStringLiteral("http://b.example/file.iso")),
                  QUrl::fromLocalFile(QString::fromStdString(torrent))});
    // The events are made by hand and sent straight to the window, as no real mouse is there to
    // drag. In a real drag the drop follows only if the enter event was accepted, so that is
    // checked first.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    ASSERT_EQ(dropped.size(), 1);
    const QStringList lines = dropped[0][0].toStringList();
    EXPECT_TRUE(lines.contains(QStringLiteral("http://b.example/file.iso")));
    // The torrent comes out as a plain path, not as the file URL that was dropped.
    EXPECT_TRUE(lines.contains(QString::fromStdString(torrent)));
}

// A copied cell must not come back as an offer to download it.
TEST_F(DownloadsWindowTest, CtrlCCopiesTheCurrentCellAsVexelsOwn) {
    add(link("copied.bin"), {{"pause", "true"}});
    DownloadsWindow window(rpc);
    window.showAndRaise();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 1; }));
    // Emptied first, so that the text found afterwards can only have come from this Ctrl+C.
    QApplication::clipboard()->clear();
    // What is copied is the current cell, not the whole row, so the column is set along with the
    // row.
    window.view()->setCurrentIndex(window.model().index(0, DownloadsModel::Name));
    window.view()->setFocus();
    QTest::keyClick(window.view(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("copied.bin"));
    EXPECT_TRUE(copied->hasFormat(QString::fromLatin1(ClipboardWatch::kOwnCopyMimeType)));
}

TEST_F(DownloadsWindowTest, SpeedLimitDialogShowsAndSetsTheEnginesLimits) {
    // The two downloads start out different, one limited to 8 KiB a second and one without a limit
    // of its own. That shows whose values the dialog takes and that both are changed in the end.
    const std::string first =
        add(link("one.bin"), {{"pause", "true"}, {"max-download-limit", "8K"}});
    const std::string second = add(link("two.bin"), {{"pause", "true"}});
    ASSERT_FALSE(second.empty());
    DownloadsWindow window(rpc);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.model().rowCount() == 2; }));
    auto& selection = *window.view()->selectionModel();
    for (const std::string& gid : {first, second}) {
        selection.select(window.model().index(window.model().rowOf(gid), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    const std::unique_ptr<QMenu> menu = window.contextMenu();
    QAction* limit = menuAction(*menu, QStringLiteral("Speed limit…"));
    ASSERT_NE(limit, nullptr);
    limit->trigger();
    // The first selected one's limits, read from the engine.
    ASSERT_TRUE(spinUntil([&] { return window.speedLimitDialog() != nullptr; }));
    SpeedLimitDialog* dialog = window.speedLimitDialog();
    auto* download = dialog->findChild<QSpinBox*>(SpeedLimitDialog::kDownloadField);
    auto* upload = dialog->findChild<QSpinBox*>(SpeedLimitDialog::kUploadField);
    // The field counts in KiB a second, so the engine's "8K" reads 8. A download without an upload
    // limit shows words instead of a number.
    EXPECT_EQ(download->value(), 8);
    EXPECT_EQ(upload->text(), QStringLiteral("No limit"));
    download->setValue(300);
    upload->setValue(40);
    dialog->accept();
    // The engine reports limits in bytes a second, so 300 in the dialog becomes 300 × 1024 =
    // 307200, and 40 becomes 40960. The options come wrapped in the same way as the status in
    // engineStatus().
    const auto limits = [&](const std::string& gid) {
        const json result = rpc.multicall(
            json::array({{{"methodName", "aria2.getOption"}, {"params", json::array({gid})}}}));
        return result[0][0].value("max-download-limit", "") + "/" +
               result[0][0].value("max-upload-limit", "");
    };
    EXPECT_TRUE(spinUntil([&] {
        return limits(first) == "307200/40960" && limits(second) == "307200/40960";
    })) << limits(first)
        << " " << limits(second);
}

TEST_F(DownloadsWindowTest, ChangeCategoryMovesAFinishedFileIntoTheCategorysFolder) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    const std::string done = add(link("page.bin"), json::object());
    DownloadHistory history;
    ASSERT_TRUE(history.open(sandbox.path("state/history.sqlite")));
    DownloadsWindow window(rpc, &history);
    const std::string sorted = sandbox.path("sorted");
    // Category folders are placed under "sorted", apart from the engine's own download folder, so
    // a file that was moved can be told from one that stayed.
    window.setCategories(CategoryList::builtIns(),
                         CategoryFolders(sorted, true, sandbox.path("home")));
    window.show();
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<DownloadRow> row = shown(window, done);
        return row && row->state == DownloadState::Complete;
    }));
    EXPECT_EQ(window.model()
                  .index(window.model().rowOf(done), DownloadsModel::Category)
                  .data()
                  .toString(),
              QStringLiteral("Other"));
    select(window, done);
    const std::unique_ptr<QMenu> menu = window.contextMenu();
    // The categories are in a submenu of their own, found by its object name, which does not
    // change with the language as the texts do.
    auto* categories = menu->findChild<QMenu*>(QStringLiteral("downloadsCategoryMenu"));
    ASSERT_NE(categories, nullptr);
    QAction* archives = menuAction(*categories, QStringLiteral("Archives"));
    ASSERT_NE(archives, nullptr);
    archives->trigger();
    // The folder carries the category's name "Archives", while the row keeps its id "archives".
    const std::string moved = sorted + "/Archives/page.bin";
    ASSERT_TRUE(spinUntil([&] {
        // Path and category are asked for together: the row has to know the new place of the file
        // as well as its new category.
        const std::optional<DownloadRow> row = shown(window, done);
        return row && row->filePath == moved && row->category == "archives";
    }));
    // The whole file must be at the new place and none at the old one: a move, not a copy.
    EXPECT_EQ(readFile(moved).size(), 70000u);
    EXPECT_FALSE(std::filesystem::exists(engine.downloadDir() + "/page.bin"));
    EXPECT_EQ(window.model()
                  .index(window.model().rowOf(done), DownloadsModel::Category)
                  .data()
                  .toString(),
              QStringLiteral("Archives"));
}

TEST_F(DownloadsWindowTest, ShowsItsTextsInBothLanguages) {
    test::writeFile(sandbox.path("served/page.bin"), std::string(70000, 'p'));
    add(link("page.bin"), json::object());
    add(link("missing.bin"), json::object());
    add(link("later.bin"), {{"pause", "true"}});
    // Part done while the pictures are taken, so a progress bar shows.
    test::writeFile(sandbox.path("served/slow.bin"), std::string(1500000, 's'));
    // 1,500,000 bytes at 30 KiB a second take about 49 seconds, slow enough to be caught part
    // done.
    const std::string running = add(link("slow.bin"), {{"max-download-limit", "30K"}});
    ASSERT_EQ(rpc.addTorrent(makeTorrent()).status, AddStatus::Added);
    // Ten minutes of a made-up speed curve for the status area's graph.
    SpeedHistory history;
    for (std::size_t second = 0; second < SpeedHistory::kCapacity; ++second) {
        // The sine runs from -1 to 1, so the download speed swings between 400,000 and 4,400,000
        // and the upload speed, against it, between 30,000 and 630,000. The offsets 1.2 and 1.1
        // keep both above zero, which the cast to an unsigned type needs.
        const double wave = std::sin(static_cast<double>(second) / 40.0);
        history.add({static_cast<std::uint64_t>(2'000'000 * (1.2 + wave)),
                     static_cast<std::uint64_t>(300'000 * (1.1 - wave))});
    }

    const struct {
        const char* file;
        QString nameHeader;
        QString failedText;
        QString removeFromList;
    } kLanguages[] = {
        {"en.dat", QStringLiteral("Name"), QStringLiteral("Failed"),
         QStringLiteral("Remove from list")},
        {"zh.dat", QStringLiteral("名称"), QStringLiteral("失败"), QStringLiteral("从列表中移除")},
    };
    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language.file);
        loadLanguage(language.file);
        // A new window for each language, made after the texts were loaded. The downloads
        // themselves stay the same through both rounds.
        DownloadsWindow window(rpc);
        window.show();
        // Five rows, with the slow one already holding some bytes and none of the others active
        // any more. The picture then shows a progress bar part filled and rows that do not change
        // under it.
        ASSERT_TRUE(spinUntil([&] {
            const auto& rows = window.model().allRows();
            return rows.size() == 5 &&
                   std::all_of(rows.begin(), rows.end(), [&](const DownloadRow& row) {
                       return row.gid == running ? row.completedLength > 0
                                                 : row.state != DownloadState::Active;
                   });
        }));
        EXPECT_EQ(window.model().headerData(DownloadsModel::Name, Qt::Horizontal, Qt::DisplayRole),
                  language.nameHeader);
        window.setFilter(DownloadFilter::Failed);
        ASSERT_EQ(window.model().rowCount(), 1);
        EXPECT_EQ(window.model().index(0, DownloadsModel::Status).data().toString(),
                  language.failedText);
        const std::unique_ptr<QMenu> menu = window.contextMenu();
        const QList<QAction*> actions = menu->actions();
        EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
            return action->text() == language.removeFromList;
        }));
        // The torrent did not fail, so with the filter still on Failed select() could not find its
        // row.
        window.setFilter(DownloadFilter::All);
        // The window is given a pointer. The history is declared outside the loop and so outlives
        // each window.
        window.setSpeedHistory(&history);
        window.resize(1320, 640);
        // The torrent selected: its files show in the pane under the list.
        const DownloadRow* album = shownByName(window, "album");
        ASSERT_NE(album, nullptr);
        select(window, album->gid);
        // The pane fills in after the selection, once the files are known; "one.bin" and "two.bin"
        // make the two entries.
        ASSERT_TRUE(
            spinUntil([&] { return window.detailsPane()->filesView()->topLevelItemCount() == 2; }));
        // The layout gets time to settle, because the widths measured below are read from the
        // widgets as they stand.
        spinFor(300ms);
        // Nothing clipped: every toolbar button is shown whole, with no
        // overflow menu, and every header fits its text.
        const QToolBar* tools = window.findChild<QToolBar*>(QStringLiteral("downloadsToolBar"));
        ASSERT_NE(tools, nullptr);
        // Each button has an icon, from the shipped ones here: the test
        // desktop has no icon theme.
        for (const QAction* action : tools->actions()) {
            if (!action->isSeparator() && !action->text().isEmpty()) {
                EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
            }
        }
        for (const QToolButton* button : tools->findChildren<QToolButton*>()) {
            // Qt makes this button for each toolbar itself and shows it only when the buttons do
            // not fit. Finding it is normal; seeing it means that something was pushed out.
            if (button->objectName() == QStringLiteral("qt_toolbar_ext_button")) {
                EXPECT_FALSE(button->isVisible()) << "the toolbar overflows";
            } else if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << button->text().toStdString();
            }
        }
        const QHeaderView* header = window.view()->horizontalHeader();
        for (int column = 0; column < DownloadsModel::ColumnCount; ++column) {
            const QString text =
                window.model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // The section must be wider than the bare text, not just equal to it, since a header
            // also needs some margin around it.
            EXPECT_GT(header->sectionSize(column), header->fontMetrics().horizontalAdvance(text))
                << text.toStdString();
        }
        // Scale and language go into the file name, as in "downloads_window_en_1x.png", so that
        // runs in another language or at another scale do not overwrite each other's pictures.
        const QString scale = QString::number(qRound(window.devicePixelRatioF()));
        const QString suffix =
            QStringLiteral("_%1_%2x.png").arg(QString::fromLatin1(language.file).left(2), scale);
        keepPicture(window, QStringLiteral("downloads_window") + suffix);
        const std::unique_ptr<QMenu> shownMenu = window.contextMenu();
        // popup() returns at once, where exec() would wait for a choice and the picture could not
        // be taken. The short wait lets the menu be laid out and drawn.
        shownMenu->popup(window.mapToGlobal(QPoint(200, 120)));
        spinFor(200ms);
        keepPicture(*shownMenu, QStringLiteral("downloads_menu") + suffix);
        shownMenu->close();
    }
}

}  // namespace
}  // namespace vexel
