// SPDX-License-Identifier: MIT
// The downloads window over a long history, as a user meets it: a real
// aria2c that knows 1000 downloads and Vexel's history with 100 000 finished
// ones, the window shown offscreen. Each case runs in a process of its own
// (this program started again), so its memory is its own: once without
// history and once with it. Printed per case: the time from showing the
// window to its first rows painted, the CPU of the whole process (every
// thread) and of the user-interface thread while the window is shown with
// nothing downloading, then with 10 downloads running (also sorted by name),
// the resident memory the shown window added, and the cost of typing a
// search.
#include "bench/downloads/DownloadsWindowBench.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "base/Translator.h"
#include "core/downloads/DownloadHistory.h"
#include "core/rpc/RpcClient.h"
#include "gui/DownloadsModel.h"
#include "gui/DownloadsWindow.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngine.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kEngineDownloads = 1000;
constexpr int kRunning = 10;
constexpr std::chrono::seconds kSettle{3};
constexpr std::chrono::seconds kMeasured{20};

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

void runEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

vexel::DownloadRow historyEntry(int i) {
    vexel::DownloadRow row;
    row.gid = "5f3c0a1b" + std::to_string(10000000 + i);
    row.name = "release-" + std::to_string(i) + (i % 7 == 0 ? ".torrent.iso" : ".tar.xz");
    row.dir = "/home/user/Downloads";
    row.filePath = row.dir + "/" + row.name;
    row.link = "https://mirror.example.org/pub/releases/" + row.name;
    row.state = i % 20 == 0 ? vexel::DownloadState::Error : vexel::DownloadState::Complete;
    row.errorCode = i % 20 == 0 ? "3" : "";
    row.errorMessage = i % 20 == 0 ? "Resource not found" : "";
    row.totalLength = 1'000'000 + static_cast<std::uint64_t>(i) * 977;
    row.completedLength = row.state == vexel::DownloadState::Complete ? row.totalLength : 0;
    // A year of a busy user's downloads.
    row.finishedTime = 1'735'689'600 + static_cast<std::int64_t>(i) * 315;
    return row;
}

// Adds `count` paused downloads of `link(i)`, with `options`, in batches.
template <typename Link>
bool addPaused(vexel::RpcClient& rpc, int count, Link link, const json& options) {
    constexpr int kBatch = 500;
    for (int done = 0; done < count; done += kBatch) {
        json calls = json::array();
        for (int i = done; i < std::min(count, done + kBatch); ++i) {
            json withPause = options;
            withPause["pause"] = "true";
            calls.push_back(
                {{"methodName", "aria2.addUri"}, {"params", {json::array({link(i)}), withPause}}});
        }
        if (rpc.multicall(calls).is_null()) {
            return false;
        }
    }
    return true;
}

// Ends its loop at the first paint of the list that shows rows.
class FirstRowsPainted : public QObject {
public:
    FirstRowsPainted(vexel::DownloadsWindow& window, QEventLoop& loop)
        : m_window(window), m_loop(loop) {
        window.view()->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_window.model().rowCount() > 0) {
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vexel::DownloadsWindow& m_window;
    QEventLoop& m_loop;
};

struct Load {
    double processPercent;
    double uiPercent;
};

Load measureLoad() {
    const double process = processCpuMs();
    const double ui = threadCpuMs();
    runEventsFor(kMeasured);
    const double spanMs = std::chrono::duration<double, std::milli>(kMeasured).count();
    return {(processCpuMs() - process) * 100.0 / spanMs, (threadCpuMs() - ui) * 100.0 / spanMs};
}

}  // namespace

namespace vexel::bench {

int runWindowCase(int historyEntries) {
    Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/en.dat");
    test::Sandbox sandbox;
    test::TestEngine engine(sandbox.path("engine"),
                            {{"max-concurrent-downloads", std::to_string(kRunning)}});
    if (!engine.start()) {
        std::fprintf(stderr, "aria2c did not start\n");
        return 1;
    }
    RpcClient rpc;
    rpc.initial(engine.secret(), engine.rpcPort());

    // Large files, fetched slowly enough that their downloads keep running.
    const std::string served = sandbox.path("served");
    std::filesystem::create_directories(served);
    for (int i = 0; i < kRunning; ++i) {
        const std::string file = served + "/big" + std::to_string(i) + ".bin";
        std::ofstream{file};
        std::filesystem::resize_file(file, 4'000'000'000);
    }
    const int port = test::freeTcpPort();
    test::ChildProcess server({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                               std::to_string(port), "--directory", served},
                              sandbox.path("http.log"));
    if (!test::waitForPort(port, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the HTTP server did not start\n");
        return 1;
    }
    const int deadPort = test::freeTcpPort();
    const bool added = addPaused(
                           rpc, kRunning,
                           [&](int i) {
                               return "http://127.0.0.1:" + std::to_string(port) + "/big" +
                                      std::to_string(i) + ".bin";
                           },
                           json{{"max-download-limit", "16K"}}) &&
                       addPaused(
                           rpc, kEngineDownloads - kRunning,
                           [&](int i) {
                               return "http://127.0.0.1:" + std::to_string(deadPort) + "/file" +
                                      std::to_string(i) + ".bin";
                           },
                           json::object());
    if (!added) {
        std::fprintf(stderr, "adding downloads failed\n");
        return 1;
    }

    DownloadHistory history;
    if (!history.open(sandbox.path("history.sqlite"))) {
        std::fprintf(stderr, "the history did not open\n");
        return 1;
    }
    for (int i = 0; i < historyEntries; ++i) {
        history.record(historyEntry(i));
    }

    const double baseline = residentMb();
    DownloadsWindow window(rpc, &history);
    const auto opened = Clock::now();
    {
        QEventLoop loop;
        FirstRowsPainted watch(window, loop);
        QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
        window.showAndRaise();
        loop.exec();
    }
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    const std::size_t rows = static_cast<std::size_t>(window.model().rowCount());
    runEventsFor(kSettle);
    const Load idle = measureLoad();
    const double shownMb = residentMb() - baseline;

    // The first ones added are the served ones.
    const json first = rpc.multicall(
        json::array({{{"methodName", "aria2.tellWaiting"}, {"params", {0, kRunning, {"gid"}}}}}));
    for (const json& status : first.at(0).at(0)) {
        rpc.unpause(status.at("gid").get<std::string>());
    }
    runEventsFor(kSettle);
    const Load running = measureLoad();
    const double runningMb = residentMb() - baseline;

    // The list sorted by name: every refresh places the running rows among
    // all the others.
    window.view()->sortByColumn(DownloadsModel::Name, Qt::AscendingOrder);
    runEventsFor(kSettle);
    const Load sorted = measureLoad();

    // Typing a search, one letter at a time: the user-interface thread's CPU
    // per letter, the list redrawn.
    std::vector<double> perLetter;
    QString typed;
    for (const QChar letter : QStringLiteral("release-9999")) {
        typed += letter;
        const double start = threadCpuMs();
        window.searchBox()->setText(typed);
        QApplication::processEvents();
        perLetter.push_back(threadCpuMs() - start);
    }
    std::sort(perLetter.begin(), perLetter.end());
    const std::size_t found = static_cast<std::size_t>(window.model().rowCount());

    std::printf(
        "history=%d engine=%d rows=%zu  open to first rows painted=%.0f ms  "
        "window shown, idle engine: process %.2f %% of a core (UI thread %.2f %%)  "
        "%d running: process %.2f %% (UI thread %.2f %%), sorted by name %.2f %% (UI thread "
        "%.2f %%)  "
        "memory added by the shown window: %.1f MB idle, %.1f MB running  (%lld s each)  "
        "search typed letter by letter: median %.1f ms, worst %.1f ms per letter (UI thread "
        "CPU, %zu found)\n",
        historyEntries, kEngineDownloads, rows, openMs, idle.processPercent, idle.uiPercent,
        kRunning, running.processPercent, running.uiPercent, sorted.processPercent,
        sorted.uiPercent, shownMb, runningMb, static_cast<long long>(kMeasured.count()),
        perLetter[perLetter.size() / 2], perLetter.back(), found);
    return 0;
}

int runWindowCases(const char* self) {
    for (const int entries : {0, 100000}) {
        std::fflush(stdout);
        const std::string command = std::string(self) + " --window " + std::to_string(entries);
        if (std::system(command.c_str()) != 0) {
            return 1;
        }
    }
    return 0;
}

}  // namespace vexel::bench
