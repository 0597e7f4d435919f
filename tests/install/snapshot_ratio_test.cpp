// SPDX-License-Identifier: GPL-3.0-or-later
// lumiver-snapshot at device pixel ratio 2 renders the same window with twice
// the pixels each way: same layout, same colours, only finer.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/fixtures.h"

#ifndef LUMIVER_SNAPSHOT
#error "LUMIVER_SNAPSHOT must name the lumiver-snapshot program"
#endif

namespace {

// Runs the tool into `dir` and returns its output.
QString snapshot(const QString& dir, const QString& ratio) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(LUMIVER_SNAPSHOT, {dir, "--ratio", ratio});
    EXPECT_TRUE(tool.waitForFinished(60000)) << "lumiver-snapshot did not finish";
    const QString output = QString::fromLocal8Bit(tool.readAll());
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << output.toStdString();
    return output;
}

// Whether every pixel within `radius` of (x, y) has the colour at (x, y).
bool flatAround(const QImage& image, int x, int y, int radius) {
    if (x < radius || y < radius || x + radius >= image.width() || y + radius >= image.height())
        return false;
    const QRgb c = image.pixel(x, y);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.pixel(x + dx, y + dy) != c)
                return false;
    return true;
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

TEST(SnapshotRatioTest, RatioTwoDoublesThePixelsAndKeepsTheColours) {
    QTemporaryDir one, two;
    ASSERT_TRUE(one.isValid() && two.isValid());
    snapshot(one.path(), "1");
    snapshot(two.path(), "2");

    for (const char* name : {"main-quick-menu", "main-copy-menu"}) {
        SCOPED_TRACE(name);
        const QImage normal(one.filePath(QString(name) + ".png"));
        const QImage fine(two.filePath(QString(name) + "@2x.png"));
        ASSERT_FALSE(normal.isNull());
        ASSERT_FALSE(fine.isNull());
        EXPECT_EQ(fine.size(), normal.size() * 2);
        ASSERT_EQ(normal.width(), 441); // the window's fixed client width

        // Compare where both pictures are flat around the point: text there
        // differs by design (sharper glyphs, and each run's demo folder has a
        // name of its own). Controls out of place show as other colours.
        int compared = 0, points = 0, differing = 0;
        QString firstDifference;
        for (int y = 0; y < normal.height(); y += 3) {
            for (int x = 0; x < normal.width(); x += 3) {
                ++points;
                if (!flatAround(normal, x, y, 2) || !flatAround(fine, 2 * x, 2 * y, 4))
                    continue;
                ++compared;
                const QRgb want = normal.pixel(x, y);
                const QRgb got = fine.pixel(2 * x, 2 * y);
                // Gradients of the style may round one step apart.
                if (channelDistance(want, got) > 2 && differing++ == 0)
                    firstDifference = QString("at (%1, %2) ratio 1 has %3, ratio 2 has %4")
                                          .arg(x)
                                          .arg(y)
                                          .arg(QColor(want).name(), QColor(got).name());
            }
        }
        EXPECT_EQ(differing, 0) << "first " << firstDifference.toStdString();
        // Much of the window is flat colour; far fewer points would mean the
        // pictures are not what they should be at all.
        EXPECT_GT(compared, points / 3) << compared << " of " << points << " points compared";
    }
}

} // namespace
