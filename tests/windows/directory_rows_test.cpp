// SPDX-License-Identifier: GPL-3.0-or-later
// The directory lists' rows as the old list had them: as tall as the list's
// font or its 16-pixel folder picture, whichever is taller, and the same in
// logical pixels at every device pixel ratio, so that Dir1 (78 pixels high)
// shows four to five rows; each picture drawn at its own size, pixel for
// pixel, or at twice the pixels each way at ratio 2. The ratio is fixed when
// a process starts: each row of the table runs this program again at its
// ratio, in the case that only such a run does.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

const char* const kRatioVariable = "LUMIVER_ROWS_AT_RATIO";

struct Ratio {
    const char* name;
    const char* factor;
};
using test::PrintTo;

class DirectoryRows : public ::testing::TestWithParam<Ratio> {};

TEST_P(DirectoryRows, AreAsTallAsTheFontOrThePictureAtEveryRatio) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", GetParam().factor);
    env.insert(kRatioVariable, GetParam().factor);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DirectoryRowsAtThisRatio.*"});
    ASSERT_TRUE(child.waitForFinished(60000)) << "the run at ratio " << GetParam().factor;
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ratios, DirectoryRows,
                         ::testing::Values(Ratio{"One", "1"}, Ratio{"Two", "2"}), test::RowName());

// The opaque rows and columns of a picture, in device pixels.
QSize opaqueExtent(const QImage& picture) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box.size();
}

// How far the picture of a row reaches on screen, in device pixels: the
// pixels of the row that differ from the list's ground, from the left up to
// the first column of ground after them (the gap before the text).
QSize drawnExtent(const QImage& row, QRgb ground) {
    QRect box;
    bool started = false;
    for (int x = 0; x < row.width(); ++x) {
        bool any = false;
        for (int y = 0; y < row.height(); ++y) {
            if (row.pixel(x, y) != ground) {
                any = true;
                box |= QRect(x, y, 1, 1);
            }
        }
        if (started && !any)
            break;
        started = started || any;
    }
    return box.size();
}

TEST(DirectoryRowsAtThisRatio, RowsAndPictures) {
    const QByteArray factor = qgetenv(kRatioVariable);
    if (factor.isEmpty())
        GTEST_SKIP() << "run by DirectoryRows, at a ratio of its own";
    const double ratio = factor.toDouble();
    test::GameFolder folder;
    for (const char* name : {"Data", "Music", "Tiles", "Levels", "Save", "Cache"})
        folder.addFolder(name);
    test::enterFolder(folder.nativePath());
    Form1& form = test::showForm1();
    test::chooseMenu(form, "Copy Menu");

    const struct {
        const char* name;
        DirListBox* list;
        QColor ground;
    } lists[] = {{"Dir1", &form.Dir1, QColor(255, 192, 255)},
                 {"Dir2", &form.Dir2, QColor(192, 192, 255)}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        auto* view = static_cast<QListView*>(l.list->widget());
        ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), ratio);
        const QAbstractItemModel* model = view->model();
        ASSERT_GE(model->rowCount(), 6);
        const int height = std::max(view->fontMetrics().height(), 16);
        for (int r = 0; r < model->rowCount(); ++r)
            EXPECT_EQ(view->visualRect(model->index(r, 0)).height(), height) << "row " << r;
        if (l.list == &form.Dir1) {
            const double shown = double(view->viewport()->height()) / height;
            EXPECT_GE(shown, 4.0);
            EXPECT_LT(shown, 5.0);
        }

        // A row whose whole height is in view and that is not highlighted
        // (a deep chain makes rows wider than the list: the part in view).
        const QImage shot = view->viewport()->grab().toImage();
        const QRect viewport = view->viewport()->rect();
        int row = -1;
        for (int r = 0; r < model->rowCount() && row < 0; ++r) {
            const QRect rect = view->visualRect(model->index(r, 0));
            if (r != view->currentIndex().row() && rect.left() >= 0 && rect.top() >= 0 &&
                rect.bottom() <= viewport.bottom())
                row = r;
        }
        ASSERT_GE(row, 0);
        const QRect rect = view->visualRect(model->index(row, 0)) & viewport;
        const QImage drawn = shot.copy(QRect(rect.topLeft() * ratio, rect.size() * ratio));
        const QIcon icon = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        const QSize own = opaqueExtent(icon.pixmap(QSize(16, 16), 1.0).toImage());
        EXPECT_EQ(drawnExtent(drawn, l.ground.rgb()), own * ratio) << "row " << row;
    }
}

} // namespace
} // namespace lumiver
