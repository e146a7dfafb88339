// SPDX-License-Identifier: MIT
// One paint of the status bar's speed graph over a full ten-minute history,
// at one and at two device pixels per logical pixel, on the offscreen
// platform's raster engine.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QImage>

#include "core/downloads/SpeedHistory.h"
#include "gui/SpeedGraph.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fills a speed history, gives it to a graph that is never shown, and times rendering that graph
// into an image. Each scale gets its own image, reused for all 500 paints, so allocating it is not
// part of a sample. The median and the fastest paint are printed for each scale.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vexel::SpeedHistory history;
    for (std::size_t i = 0; i < vexel::SpeedHistory::kCapacity; ++i) {
        // Swings between 0.05 and 0.95, so the first speed runs from 150000 to 2850000.
        const double wave = 0.5 + 0.45 * std::sin(static_cast<double>(i) / 25.0);
        history.add({static_cast<std::uint64_t>(wave * 3e6), 20000 + (i * 37) % 50000});
    }
    vexel::SpeedGraph graph;
    graph.setHistory(&history);
    // No window or layout sizes the graph, so it takes its own size hint.
    graph.resize(graph.sizeHint());

    constexpr int kRounds = 500;
    std::printf("Speed graph paint, %zu samples, %dx%d logical px\n",
                vexel::SpeedHistory::kCapacity, graph.width(), graph.height());
    for (const qreal scale : {1.0, 2.0}) {
        // The image is sized in device pixels; with the ratio set below, scale 2 paints the same
        // logical area with four times the pixels.
        QImage image(graph.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        std::vector<double> times;
        times.reserve(kRounds);
        for (int i = 0; i < kRounds; ++i) {
            const auto start = Clock::now();
            graph.render(&image);
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::printf("  %.0fx: median %.1f us, best %.1f us (%d paints)\n", scale, median(times),
                    *std::min_element(times.begin(), times.end()), kRounds);
    }
    return 0;
}
