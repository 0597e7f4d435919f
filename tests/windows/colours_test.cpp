// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under dark desktop schemes: every text whose colour the
// design leaves to the system, and every control whose face the style
// draws, stays readable on the rendered pixels (a contrast of at least 4.5
// to 1 between the text and what it stands on); the message boxes and the
// progress dialog follow the desktop's scheme.

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/system/file_names.h"
#include "platform/toolkit/drive_list_box.h"
#include "platform/toolkit/flat_combo_box.h"
#include "platform/toolkit/long_work.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/progress_dialog.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// Contrast as the web's accessibility guidelines measure it.
double luminance(const QColor& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb mostFrequent(const QImage& image) {
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    }
    return best;
}

// How well text stands out in a part of the rendered window that holds text
// on one ground: the ground is the commonest colour there, the text the
// colour that stands out from it most.
struct Legibility {
    QColor ground, text;
    double ratio = 0;
};

Legibility legibilityOf(const QImage& part) {
    const QImage rgb = part.convertToFormat(QImage::Format_RGB32);
    Legibility l;
    l.ground = QColor(mostFrequent(rgb));
    l.text = l.ground;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c(rgb.pixel(x, y));
            if (const double r = contrast(c, l.ground); r > l.ratio) {
                l.ratio = r;
                l.text = c;
            }
        }
    return l;
}

// A desktop scheme: a style and the palette the desktop gives the
// application.
struct Scheme {
    const char* name;
    const char* style;
    std::function<QPalette(QStyle&)> palette;
};

using test::PrintTo;

QPalette darkPalette(QStyle&) {
    const QColor dark(45, 45, 48), darker(30, 30, 32), light(230, 230, 230);
    QPalette p(light, dark, QColor(70, 70, 74), darker, QColor(60, 60, 64), light, Qt::white,
               darker, dark);
    p.setColor(QPalette::ButtonText, light);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// The ground of the designed windows' own system colours, which the
// desktop's dark schemes do not share.
QColor systemWindowColour() { return QColor(192, 192, 192); }

// A folder whose name fills a directory list's row with text.
const char* const kLongFolder = "A-Folder-Whose-Name-Runs-Across-The-Whole-List";

class ColoursTest : public ::testing::TestWithParam<Scheme> {
protected:
    void SetUp() override {
        QStyle* style = QStyleFactory::create(GetParam().style);
        if (!style)
            GTEST_SKIP() << "no style " << GetParam().style << " here (adwaita-qt6)";
        previousStyle = QApplication::style()->name();
        previousPalette = QApplication::palette();
        QApplication::setStyle(style);
        QApplication::setPalette(GetParam().palette(*style));
        static test::GameFolder folder;
        static const bool filled = [] {
            folder.addFile("castle1.j2l", 2500);
            folder.addFile("castle2.j2l", 2500);
            folder.addFolder(kLongFolder);
            folder.addFolder("sub");
            return true;
        }();
        (void)filled;
        test::enterFolder(folder.nativePath());
    }
    void TearDown() override {
        if (previousStyle.isEmpty())
            return;
        QApplication::setStyle(previousStyle);
        QApplication::setPalette(previousPalette);
    }

    // The window as it shows, with both panels' text filled in.
    Form1& showWindow() {
        Form1& form = test::showForm1();
        test::moveTo(form.Level);
        EXPECT_EQ(form.Text2.text(), "Level Files In Current Directory");
        return form;
    }

    // A part of the window's picture, in a control's own coordinates.
    static QImage part(const Control& control, QRect area) {
        QWidget* top = control.widget()->window();
        const QImage shot = top->grab().toImage();
        return shot.copy(area.translated(control.widget()->mapTo(top, QPoint(0, 0))));
    }

    static QRect inside(const Control& control, int margin) {
        return control.widget()->rect().adjusted(margin, margin, -margin, -margin);
    }

    // Where a drop-down list shows its entry.
    static QRect entryField(const Control& drive) {
        return static_cast<const FlatComboBox*>(drive.widget())->entryField();
    }

    // The text of a directory list's row naming `name`, past its icon.
    static QRect rowText(const Control& dir, const QString& name) {
        auto* view = static_cast<QListView*>(dir.widget());
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QModelIndex index = view->model()->index(r, 0);
            if (!index.data().toString().startsWith(name.left(8)))
                continue;
            view->scrollTo(index);
            const QRect row = view->visualRect(index);
            const int width = view->viewport()->width();
            const QRect text(width * 11 / 20, row.top() + 1, width * 7 / 20, row.height() - 2);
            return text.translated(view->viewport()->mapTo(view, QPoint(0, 0)));
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

    QString previousStyle;
    QPalette previousPalette;
};

void expectReadable(const char* what, const QImage& part) {
    const Legibility l = legibilityOf(part);
    EXPECT_GE(l.ratio, 4.5) << what << ": text " << l.text.name().toStdString() << " on "
                            << l.ground.name().toStdString();
}

TEST_P(ColoursTest, TextTheSystemColoursStaysReadable) {
    Form1& form = showWindow();
    expectReadable("the source drive list", part(form.Drive1, entryField(form.Drive1)));
    expectReadable("a source folder", part(form.Dir1, rowText(form.Dir1, kLongFolder)));
    expectReadable("the level list", part(form.Level, inside(form.Level, 3)));
    expectReadable("the information line", part(form.Text2, inside(form.Text2, 4)));
    QMenuBar* bar = form.menuBar();
    const QRect command = bar->actionGeometry(bar->actions().front()).adjusted(2, 2, -2, -2);
    expectReadable("the menu bar", bar->grab(command).toImage());

    test::chooseMenu(form, "Copy Menu");
    test::moveTo(form.Dir2);
    expectReadable("the destination drive list", part(form.Drive2, entryField(form.Drive2)));
    expectReadable("a destination folder", part(form.Dir2, rowText(form.Dir2, kLongFolder)));
    expectReadable("the destination directory", part(form.Text1, inside(form.Text1, 4)));
    for (const Label* label : {&form.Label19, &form.Label20})
        expectReadable(label->caption().toUtf8().constData(), part(*label, inside(*label, 0)));
}

// The drive lists' faces show their designed colours, flat, with black text,
// whatever the style draws for other drop-down lists; their popups follow
// the desktop and stay readable.
TEST_P(ColoursTest, DriveListsAreFlatInTheirDesignedColours) {
    test::TestVolumeTable drives;
    // The first drive is the one the game folder lies on.
#ifdef _WIN32
    drives.entries = {Volume{"c:\\", {}, true}, Volume{"d:\\", "JJ2DISK", true}};
    const QString first = "c:";
#else
    drives.entries = {Volume{"/", {}, true}, Volume{"/media/player/JJ2DISK", "JJ2DISK", true}};
    const QString first = "/";
#endif
    Form1& form = showWindow();
    test::chooseMenu(form, "Copy Menu");
    const struct {
        const char* name;
        DriveListBox* drive;
        QColor back;
    } lists[] = {{"Drive1", &form.Drive1, QColor(255, 192, 255)},
                 {"Drive2", &form.Drive2, QColor(192, 192, 255)}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        ASSERT_EQ(list.drive->drive(), first);
        const QImage face =
            part(*list.drive, entryField(*list.drive)).convertToFormat(QImage::Format_RGB32);
        // Right of the drive text every pixel is the list's own colour.
        int other = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = face.width() / 4; x < face.width(); ++x)
                other += face.pixelColor(x, y) != list.back;
        EXPECT_EQ(other, 0) << "pixels of another colour on the face";
        const Legibility l = legibilityOf(face);
        EXPECT_EQ(l.ground, list.back);
        EXPECT_LE(std::max({l.text.red(), l.text.green(), l.text.blue()}), 64)
            << "text " << l.text.name().toStdString();

        QAbstractItemView* popup = test::openDriveList(*list.drive);
        ASSERT_TRUE(popup);
        for (int row = 0; row < popup->model()->rowCount(); ++row) {
            const QRect entry =
                popup->visualRect(popup->model()->index(row, 0)).adjusted(2, 1, -2, -1);
            expectReadable("an entry of the popup", popup->viewport()->grab(entry).toImage());
        }
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_FALSE(popup->window()->isVisible());
    }
}

// The selection in a list is drawn in the window's own colours too.
TEST_P(ColoursTest, TheSelectedEntryStaysReadable) {
    Form1& form = showWindow();
    test::selectFile(form.Level, "castle1.j2l");
    test::focusOn(form.Level);
    auto* view = static_cast<QListView*>(form.Level.widget());
    const QRect row = view->visualRect(view->currentIndex()).adjusted(2, 1, -2, -1);
    expectReadable("the selected level", view->viewport()->grab(row).toImage());
}

// The message boxes and the progress dialog take the desktop's colours: the
// ground they show is the desktop's window colour, not the window's.
TEST_P(ColoursTest, MessagesAndProgressFollowTheDesktop) {
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    ASSERT_NE(desktop, systemWindowColour());
    Form1& form = showWindow();

    // A real message box: Delete Level with no level selected.
    QString seen;
    QColor boxGround;
    test::answerNextMessageBox(&seen, [&] {
        boxGround = QColor(mostFrequent(QApplication::activeModalWidget()->grab().toImage()));
    });
    test::clickOn(form.Label8);
    EXPECT_EQ(seen, "Select A Level File First Please");
    EXPECT_EQ(boxGround, desktop);

    // The progress dialog of work that takes a while.
    auto gate = std::make_shared<test::Gate>();
    QColor dialogGround;
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return gate->reached(); }));
            dialogGround = QColor(mostFrequent(dialog.grab().toImage()));
            gate->open();
        },
        &shown);
    runLongWork({"Reading the folder " + isolatedName(form.Dir1.path()), LongWork::Unit::Entries,
                 form.Dir1.path()},
                [gate](Progress&) { gate->pass(); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogGround, desktop);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ColoursTest,
    ::testing::Values(Scheme{"FusionWithADarkPalette", "Fusion", darkPalette},
                      Scheme{"AdwaitaDark", "Adwaita-Dark",
                             [](QStyle& style) { return style.standardPalette(); }},
                      Scheme{"FusionLight", "Fusion",
                             [](QStyle& style) { return style.standardPalette(); }}),
    test::RowName());

} // namespace
} // namespace lumiver
