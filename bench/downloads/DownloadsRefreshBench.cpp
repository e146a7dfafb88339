// SPDX-License-Identifier: MIT
// One refresh of the downloads window with 1000 and with 10 000 downloads in
// a real aria2c: the engine request (refresh thread), turning the answer into
// rows (refresh thread) and the model update with the shown view's repaint
// (user-interface thread).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QTableView>

#include "core/downloads/DownloadsModelRows.h"
#include "core/rpc/RpcClient.h"
#include "gui/DownloadsModel.h"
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

}  // namespace

int main(int argc, char** argv) {
    // The model is measured under a shown view, as the window uses it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        std::vector<double> resetUpdate;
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
            view.resize(900, 420);
            view.setModel(&model);
            view.show();
            QApplication::processEvents();
            start = Clock::now();
            model.setRows(std::move(fresh));
            QApplication::processEvents();
            resetUpdate.push_back(msSince(start));
            // ... and the usual refresh where only the numbers changed.
            start = Clock::now();
            model.setRows(std::move(again));
            QApplication::processEvents();
            sameUpdate.push_back(msSince(start));
        }
        std::printf(
            "downloads=%d rows=%zu  request(refresh thread)=%.1f ms  "
            "answer->rows(refresh thread)=%.1f ms  "
            "model update + view repaint(UI thread): new list=%.2f ms, same list=%.2f ms  "
            "(median of %d)\n",
            target, rows, median(request), median(parse), median(resetUpdate), median(sameUpdate),
            kRounds);
    }
    return 0;
}
