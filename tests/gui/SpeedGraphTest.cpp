// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>

#include "base/Translator.h"
#include "core/downloads/SpeedHistory.h"
#include "gui/SpeedGraph.h"

namespace vexel {
namespace {

// 2.4 * 1048576 is 2516582.4, cut to a whole number.
constexpr std::uint64_t kPeak = 2516582;  // 2.4 MB/s

// The translator is shared by the whole process, so it is replaced first and no text of the
// previous language remains. A failed assertion here leaves only this helper; the calling test
// goes on.
void loadLanguage(const char* file) {
    Translator::global() = Translator();
    ASSERT_TRUE(Translator::global().loadFile(std::string(VEXEL_LANGUAGE_DIR) + "/" + file));
}

// `count` seconds of a download that rises and falls, its peak the newest
// but one, and a slower upload.
SpeedHistory history(std::size_t count) {
    // The result has `count` + 2 samples. The wave stays between 0.1 and 0.9, so downloads range
    // from 200000 to 1800000 and kPeak remains the highest.
    SpeedHistory speeds;
    for (std::size_t i = 0; i < count; ++i) {
        const double wave = 0.5 + 0.4 * std::sin(static_cast<double>(i) / 40.0);
        speeds.add({static_cast<std::uint64_t>(wave * 2000000), 30720 + i * 10});
    }
    speeds.add({kPeak, 40000});
    // The newest sample gives the "now" values: 1258291 is 1.2 MB/s and 30720 is 30.0 KB/s.
    speeds.add({1258291, 30720});
    return speeds;
}

QImage render(SpeedGraph& graph, qreal scale) {
    // At scale 2 the image has twice the pixels each way. The pixel ratio must be set before
    // rendering so that the widget still paints in logical coordinates.
    QImage image(graph.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined contents, which could otherwise be counted as line pixels.
    image.fill(Qt::transparent);
    graph.render(&image);
    return image;
}

// Adds up the three channel differences, leaving room for smoothed edges: 10 off in each channel
// gives 30 and matches, 15 off gives 45 and does not. Alpha is ignored.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

// Pixels of `colour` in the logical columns [from, to).
int pixelsOf(const QImage& image, const QColor& colour, int from, int to) {
    // Columns are given in logical units: at scale 2, [10, 20) covers the image columns 20 to 39.
    const qreal scale = image.devicePixelRatio();
    int found = 0;
    for (int x = static_cast<int>(from * scale); x < static_cast<int>(to * scale); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            found += near(image.pixelColor(x, y), colour) ? 1 : 0;
        }
    }
    return found;
}

TEST(SpeedGraphTest, DrawsTheLinesToTheRightEdgeWithItsLabelsInsideAtOneAndTwoTimes) {
    loadLanguage("en.dat");
    const SpeedHistory full = history(SpeedHistory::kCapacity);
    SpeedGraph graph;
    graph.setHistory(&full);
    // The widget is never shown, so no layout gives it a size.
    graph.resize(graph.sizeHint());
    EXPECT_GE(graph.height(), 2 * graph.fontMetrics().height());
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage image = render(graph, scale);
        // A narrow strip at the right edge must hold both colours, which shows that the lines
        // reach the newest sample.
        EXPECT_GT(pixelsOf(image, graph.downloadColour(), graph.width() - 12, graph.width() - 1),
                  0);
        EXPECT_GT(pixelsOf(image, graph.uploadColour(), graph.width() - 12, graph.width() - 1), 0);
        // Saving an image does not create its folder.
        QDir().mkpath(QStringLiteral(VEXEL_ARTIFACT_DIR));
        EXPECT_TRUE(image.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/speed_graph_%1x.png")
                                   .arg(static_cast<int>(scale))));
    }
    // The texts fit whole, one above the other.
    EXPECT_TRUE(graph.rect().contains(graph.peakLabelRect())) << graph.peakLabelRect().width();
    EXPECT_TRUE(graph.rect().contains(graph.currentLabelRect()))
        << graph.currentLabelRect().width();
    EXPECT_FALSE(graph.peakLabelRect().intersects(graph.currentLabelRect()));
    EXPECT_NE(graph.downloadColour(), graph.uploadColour());

    EXPECT_EQ(graph.toolTipText(),
              QStringLiteral("Peak of the last 10 minutes: 2.4 MB/s\nNow: \u2193 1.2 MB/s \u2191 "
                             "30.0 KB/s"));
    // The history is not set again, so this also checks that the tooltip is put together in the
    // current language on each call.
    loadLanguage("zh.dat");
    EXPECT_EQ(graph.toolTipText(),
              QStringLiteral("\u6700\u8FD1 10 \u5206\u949F\u7684\u5CF0\u503C\uFF1A2.4 MB/s\n"
                             "\u5F53\u524D\uFF1A\u2193 1.2 MB/s \u2191 30.0 KB/s"));
    // Puts English back for tests that run later in this process.
    loadLanguage("en.dat");
}

// One sample is one second: a minute of history keeps to the right tenth.
TEST(SpeedGraphTest, AShortHistoryFillsOnlyItsTimeAndAnEmptyOneDrawsNoLine) {
    // 58 samples plus the two that history() appends make 60, one minute.
    const SpeedHistory minute = history(58);
    SpeedGraph graph;
    graph.resize(graph.sizeHint());
    graph.setHistory(&minute);
    const QImage image = render(graph, 1.0);
    // For a width of 300 this is 300 - 30 - 3 = 267: download pixels must appear in [267, 299) and
    // be absent from [150, 265). The 3 columns allow for the thickness of the line.
    const int left = graph.width() - graph.width() / 10 - 3;
    EXPECT_GT(pixelsOf(image, graph.downloadColour(), left, graph.width() - 1), 0);
    EXPECT_EQ(pixelsOf(image, graph.downloadColour(), graph.width() / 2, left - 2), 0);

    const SpeedHistory none;
    // The cast gives both list elements the same type. No history at all must behave like an empty
    // one.
    for (const SpeedHistory* shown : {&none, static_cast<const SpeedHistory*>(nullptr)}) {
        graph.setHistory(shown);
        const QImage empty = render(graph, 2.0);
        EXPECT_EQ(pixelsOf(empty, graph.downloadColour(), 40, graph.width() - 1), 0);
        EXPECT_TRUE(graph.rect().contains(graph.currentLabelRect()));
    }
}

// A dark theme: the lines keep standing out from the background.
TEST(SpeedGraphTest, LinesStandOutInADarkTheme) {
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::Mid, QColor(80, 80, 80));
    const SpeedHistory full = history(SpeedHistory::kCapacity);
    SpeedGraph graph;
    graph.setPalette(dark);
    graph.setHistory(&full);
    graph.resize(graph.sizeHint());
    const QImage image = render(graph, 2.0);
    EXPECT_TRUE(image.save(QStringLiteral(VEXEL_ARTIFACT_DIR "/speed_graph_dark_2x.png")));
    for (const QColor& line : {graph.downloadColour(), graph.uploadColour()}) {
        // The difference is signed, so the lines must be lighter than the background and not
        // merely different. The base has lightness 30, so a line needs more than 90.
        EXPECT_GT(line.lightness() - dark.color(QPalette::Base).lightness(), 60)
            << line.name().toStdString();
        EXPECT_GT(pixelsOf(image, line, graph.width() - 12, graph.width() - 1), 0);
    }
}

}  // namespace
}  // namespace vexel
