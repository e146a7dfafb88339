// SPDX-License-Identifier: MIT
// One refresh of the downloads window with 1000 and with 10 000 downloads in
// a real aria2c: the engine request (refresh thread), turning the answer into
// rows (refresh thread) and the model update with the shown view's repaint
// (user-interface thread); then the user-interface thread's part alone for
// 10 000 downloading rows under a view drawn as the window draws it, with
// the status area's speed graph: the
// usual refresh where 1% of the rows changed, a new list, and a refresh that
// moves rows under a sort by speed. Last, the shown window over a long
// history (DownloadsWindowBench.cpp); `--window N` runs one of its cases.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "bench/downloads/DownloadsWindowBench.h"
#include "core/downloads/DownloadsModelRows.h"
#include "core/downloads/SpeedHistory.h"
#include "core/rpc/RpcClient.h"
#include "gui/DownloadsModel.h"
#include "gui/ProgressBarDelegate.h"
#include "gui/SpeedGraph.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Adds paused downloads of a loopback link nothing serves, in bounded batches.
bool addPaused(vexel::RpcClient& rpc, int from, int count, int deadPort) {
    constexpr int kBatch = 500;
    for (int done = 0; done < count; done += kBatch) {
        json calls = json::array();
        for (int i = done; i < std::min(count, done + kBatch); ++i) {
            const std::string uri = "http://127.0.0.1:" + std::to_string(deadPort) + "/file" +
                                    std::to_string(from + i) + ".bin";
            calls.push_back({{"methodName", "aria2.addUri"},
                             {"params", {json::array({uri}), {{"pause", "true"}}}}});
        }
        if (rpc.multicall(calls).is_null()) {
            return false;
        }
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The list and the status area's speed graph as the downloads window has
// them, in one shown window, the graph over ten minutes of samples.
struct ListScreen {
    QWidget window;
    QTableView* view = new QTableView(&window);
    vexel::SpeedGraph* graph = new vexel::SpeedGraph(&window);
    vexel::SpeedHistory history;

    explicit ListScreen(vexel::DownloadsModel& model);
};

// A view set up as the downloads window's, shown.
void setUpView(QTableView& view, vexel::DownloadsModel& model) {
    view.resize(900, 420);
    view.setModel(&model);
    view.setItemDelegateForColumn(
        vexel::DownloadsModel::Progress,
        new vexel::ProgressBarDelegate(vexel::DownloadsModel::ProgressRole, &view));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view.setSortingEnabled(true);
    view.show();
    QApplication::processEvents();
}

ListScreen::ListScreen(vexel::DownloadsModel& model) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(graph, 0, Qt::AlignRight);
    for (std::uint64_t second = 0; second < vexel::SpeedHistory::kCapacity; ++second) {
        history.add({(second * 7919) % 5'000'000, (second * 104729) % 800'000});
    }
    graph->setHistory(&history);
    window.resize(1180, 560);
    setUpView(*view, model);
    window.show();
    QApplication::processEvents();
}

// The engine's rows made busy: every cell of every column has a text.
std::vector<vexel::DownloadRow> downloading(std::vector<vexel::DownloadRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        vexel::DownloadRow& row = rows[i];
        row.state = vexel::DownloadState::Active;
        row.totalLength = 100'000'000 + i * 1000;
        row.completedLength = (i * 7919) % row.totalLength;
        row.downloadSpeed = 1000 + (i * 104729) % 5'000'000;
        row.connections = 1 + static_cast<std::uint32_t>(i % 16);
        row.isTorrent = i % 3 == 0;
        row.numSeeders = row.isTorrent ? row.connections / 2 : 0;
    }
    return rows;
}

// A refresh a second later: 1% of the downloads, spread over the list, moved on.
void advance(std::vector<vexel::DownloadRow>& rows, int round) {
    for (std::size_t i = static_cast<std::size_t>(round); i < rows.size(); i += 100) {
        rows[i].completedLength += rows[i].downloadSpeed;
        rows[i].downloadSpeed =
            (rows[i].downloadSpeed * 7 + 13 * static_cast<std::uint64_t>(round)) % 5'000'000;
    }
}

// Ends `loop` at the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, QEventLoop& loop) : m_loop(loop) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop, sleeping between events, until `view` paints or
// `limit` passes.
void waitForPaint(QTableView& view, std::chrono::milliseconds limit) {
    QEventLoop loop;
    PaintWatch watch(view.viewport(), loop);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
}

// The user-interface thread's CPU milliseconds from handing `rows` to the
// model until the view has painted (Qt paints on the next frame, not at
// once, so wall time would count the wait); a refresh that changes nothing
// on screen waits for no paint.
double timedRefresh(vexel::DownloadsModel& model, QTableView& view,
                    std::vector<vexel::DownloadRow> rows) {
    // What the view still had to draw, untimed.
    waitForPaint(view, std::chrono::milliseconds(60));
    const double start = threadCpuMs();
    model.setRows(std::move(rows));
    waitForPaint(view, std::chrono::milliseconds(100));
    return threadCpuMs() - start;
}

// A refresh as the window makes it: the rows into the model, and the poll's
// sample into the graph.
double timedRefresh(ListScreen& screen, vexel::DownloadsModel& model,
                    std::vector<vexel::DownloadRow> rows) {
    waitForPaint(*screen.view, std::chrono::milliseconds(60));
    const double start = threadCpuMs();
    model.setRows(std::move(rows));
    screen.history.add({1'500'000, 200'000});
    screen.graph->update();
    waitForPaint(*screen.view, std::chrono::milliseconds(100));
    return threadCpuMs() - start;
}

// The user-interface thread's share of a refresh of `engineRows` made busy,
// the speed graph included.
void measureView(std::vector<vexel::DownloadRow> engineRows, int rounds) {
    const std::vector<vexel::DownloadRow> busy = downloading(std::move(engineRows));
    std::vector<double> newList;
    std::vector<double> sameList;
    std::vector<double> sorted;
    for (int round = 0; round < rounds; ++round) {
        vexel::DownloadsModel model;
        ListScreen screen(model);
        newList.push_back(timedRefresh(screen, model, busy));
        // A few selected rows, as when the user works in the list.
        screen.view->selectRow(3);
        std::vector<vexel::DownloadRow> next = busy;
        advance(next, round + 1);
        sameList.push_back(timedRefresh(screen, model, next));

        screen.view->sortByColumn(vexel::DownloadsModel::DownloadSpeed, Qt::DescendingOrder);
        QApplication::processEvents();
        advance(next, round + 2);
        sorted.push_back(timedRefresh(screen, model, next));
    }
    std::printf(
        "downloading rows=%zu  model update + view repaint with progress bars + speed graph "
        "(UI thread CPU): "
        "same list 1%% changed=%.2f ms, new list=%.2f ms, sorted by speed 1%% changed=%.2f ms  "
        "(median of %d)\n",
        busy.size(), median(sameList), median(newList), median(sorted), rounds);
}

}  // namespace

int main(int argc, char** argv) {
    // The model is measured under a shown view, as the window uses it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--window") {
        return vexel::bench::runWindowCase(std::stoi(argv[2]));
    }
    if (argc == 2 && std::string(argv[1]) == "--window") {
        return vexel::bench::runWindowCases(argv[0]);
    }
    vexel::Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat");
    vexel::test::Sandbox sandbox;
    vexel::test::TestEngine engine(sandbox.path("engine"));
    if (!engine.start()) {
        std::fprintf(stderr, "aria2c did not start\n");
        return 1;
    }
    vexel::RpcClient rpc;
    rpc.initial(engine.secret(), engine.rpcPort());
    const int deadPort = vexel::test::freeTcpPort();

    constexpr int kRounds = 5;
    int inEngine = 0;
    for (const int target : {1000, 10000}) {
        if (!addPaused(rpc, inEngine, target - inEngine, deadPort)) {
            std::fprintf(stderr, "adding downloads failed\n");
            return 1;
        }
        inEngine = target;
        std::vector<double> request;
        std::vector<double> parse;
        std::vector<double> newListUpdate;
        std::vector<double> sameUpdate;
        std::size_t rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            auto start = Clock::now();
            const json answer = rpc.multicall(vexel::DownloadsModelRows::refreshCalls());
            request.push_back(msSince(start));
            start = Clock::now();
            std::vector<vexel::DownloadRow> fresh =
                vexel::DownloadsModelRows::fromMulticall(answer);
            parse.push_back(msSince(start));
            rows = fresh.size();
            std::vector<vexel::DownloadRow> again = fresh;

            // A new list (first refresh, or downloads came or went) ...
            vexel::DownloadsModel model;
            QTableView view;
            setUpView(view, model);
            newListUpdate.push_back(timedRefresh(model, view, std::move(fresh)));
            // ... and a refresh where nothing changed.
            sameUpdate.push_back(timedRefresh(model, view, std::move(again)));
        }
        std::printf(
            "downloads=%d rows=%zu  request(refresh thread)=%.1f ms  "
            "answer->rows(refresh thread)=%.1f ms  "
            "model update + view repaint(UI thread CPU): new list=%.2f ms, "
            "same list unchanged=%.2f ms  (median of %d)\n",
            target, rows, median(request), median(parse), median(newListUpdate), median(sameUpdate),
            kRounds);
    }
    measureView(vexel::DownloadsModelRows::fromMulticall(
                    rpc.multicall(vexel::DownloadsModelRows::refreshCalls())),
                kRounds);
    return vexel::bench::runWindowCases(argv[0]);
}
