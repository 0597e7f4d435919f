// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/toolkit/image.h"
#include "platform/toolkit/window.h"
#include "support/fixtures.h"
#include "support/printing.h"

namespace lumiver {
namespace {

// A picture with detail in every pixel, so that any other scaling, or a
// picture put in place late, shows.
QString writePicture(const QTemporaryDir& dir, const char* name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// What a label of the image's size and colours paints when given the
// picture itself: the reference for the picture read on a thread of its own.
QImage paintedByQt(const QString& path, const Image& image, bool stretch) {
    const QSize widgetSize = image.widget()->size();
    QPalette colours;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            colours.setBrush(group, QPalette::ColorRole(role),
                             image.widget()->palette().brush(group, QPalette::ColorRole(role)));
    QLabel label;
    label.setPalette(colours);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setScaledContents(stretch);
    label.setPixmap(QPixmap(path));
    label.resize(widgetSize);
    return label.grab().toImage();
}

QImage painted(Image& image) { return image.widget()->grab().toImage(); }

// One colour all over: a picture given directly, not read from a file.
QPixmap plainPicture() {
    QImage plain(20, 20, QImage::Format_RGB32);
    plain.fill(Qt::darkGreen);
    return QPixmap::fromImage(plain);
}

testing::AssertionResult samePixels(const QImage& got, const QImage& want) {
    if (got.size() != want.size())
        return testing::AssertionFailure() << "size " << got.width() << "x" << got.height()
                                           << " against " << want.width() << "x" << want.height();
    const QImage a = got.convertToFormat(QImage::Format_RGB32);
    const QImage b = want.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << a.pixel(x, y)
                       << " against " << b.pixel(x, y);
    return testing::AssertionSuccess();
}

struct PictureCase {
    const char* name;
    bool stretch;
    // Bounds in twips: 15 twips make one pixel.
    int width, height;
    // Bounds set again after the picture, as a later layout step might.
    int laterWidth, laterHeight;
};

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, ShowsWhatQtShowsForThePicture) {
    const PictureCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = writePicture(dir, "picture.png", QSize(40, 24));
    Window window;
    Image image{window};
    image.setBounds(0, 0, c.width, c.height);
    image.setStretch(c.stretch);
    image.setPicture(path);
    if (c.laterWidth > 0)
        image.setBounds(0, 0, c.laterWidth, c.laterHeight);
    window.setVisible(true);
    EXPECT_TRUE(samePixels(painted(image), paintedByQt(path, image, c.stretch)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureTest,
    testing::Values(PictureCase{"AtItsOwnSize", false, 600, 360, 0, 0},
                    PictureCase{"StretchedLarger", true, 1710, 975, 0, 0},
                    PictureCase{"StretchedSmaller", true, 300, 240, 0, 0},
                    PictureCase{"StretchedThenResized", true, 1710, 975, 900, 450},
                    PictureCase{"UnstretchedInALargerBox", false, 1500, 900, 0, 0}),
    test::RowName());

// A window rendered without ever being shown (as the snapshot tool and the
// pre-build do) still paints the picture.
TEST(PictureRead, InPlaceWhenPaintedWithoutBeingShown) {
    QTemporaryDir dir;
    const QString path = writePicture(dir, "picture.png", QSize(30, 20));
    Window window;
    Image image{window};
    image.setBounds(0, 0, 900, 600);
    image.setStretch(true);
    image.setPicture(path);
    EXPECT_TRUE(samePixels(painted(image), paintedByQt(path, image, true)));
}

TEST(PictureRead, AMissingOrBrokenFileShowsNoPicture) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n not a picture");
    broken.close();
    for (const QString& path : {dir.filePath("missing.gif"), broken.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        Window window;
        Image image{window};
        image.setBounds(0, 0, 300, 300);
        image.setStretch(true);
        image.setPicture(path);
        window.setVisible(true);
        EXPECT_TRUE(static_cast<QLabel*>(image.widget())->pixmap().isNull());
    }
}

// The last picture given wins, whether it was being read or given directly.
TEST(PictureRead, TheLastPictureGivenWins) {
    QTemporaryDir dir;
    const QString first = writePicture(dir, "first.png", QSize(20, 20));
    Window window;
    Image image{window};
    image.setBounds(0, 0, 300, 300);
    image.setPicture(first);
    image.setPicture(plainPicture());
    window.setVisible(true);
    EXPECT_EQ(painted(image).pixel(5, 5), QColor(Qt::darkGreen).rgb());

    image.setPicture(first);
    image.widget()->repaint();
    EXPECT_TRUE(samePixels(painted(image), paintedByQt(first, image, false)));
}

// Hidden, a picture read from a file gives its pixels back and is read again
// when shown; a picture given directly stays.
TEST(PictureRead, HiddenGivesThePixelsBackAndShownReadsThemAgain) {
    QTemporaryDir dir;
    const QString path = writePicture(dir, "picture.png", QSize(40, 24));
    Window window;
    Image read{window};
    read.setBounds(0, 0, 1710, 975);
    read.setStretch(true);
    read.setPicture(path);
    Image given{window};
    given.setBounds(1800, 0, 300, 300);
    given.setPicture(plainPicture());
    window.setVisible(true);
    const QImage before = painted(read);
    auto* readLabel = static_cast<QLabel*>(read.widget());
    auto* givenLabel = static_cast<QLabel*>(given.widget());

    window.setVisible(false);
    QTRY_VERIFY(readLabel->pixmap().isNull());
    EXPECT_FALSE(givenLabel->pixmap().isNull());

    window.setVisible(true);
    EXPECT_FALSE(readLabel->pixmap().isNull());
    EXPECT_TRUE(samePixels(painted(read), before));
    EXPECT_EQ(painted(given).pixel(5, 5), QColor(Qt::darkGreen).rgb());

    // The control alone hidden and shown again, too.
    read.setVisible(false);
    read.setVisible(true);
    EXPECT_TRUE(samePixels(painted(read), before));
}

// A window closed before its large picture was ever shown goes quietly. It
// checks nothing but that: the case passes when nothing crashes (under the
// sanitizers, when nothing is used after it is freed or leaked).
TEST(PictureRead, CrashOnlyAWindowGoneBeforeItsPictureIsShown) {
    QTemporaryDir dir;
    const QString path = writePicture(dir, "large.png", QSize(2000, 1500));
    for (int i = 0; i < 5; ++i) {
        Window window;
        Image image{window};
        image.setBounds(0, 0, 600, 600);
        image.setStretch(true);
        image.setPicture(path);
    }
}

} // namespace
} // namespace lumiver
