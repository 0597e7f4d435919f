// SPDX-License-Identifier: GPL-3.0-or-later
// The program's boxes under a desktop whose style puts pictures on dialog
// buttons (GNOME's does): a message has its OK button alone, and a question
// its buttons, with words and no picture; no icon beside the text either.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/toolkit/message_box.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// Runs each box under a style that gives dialog buttons pictures, then looks at it while it is
// open. The fixture installs that style and enters a game folder before each case, and puts the
// earlier style back afterwards. The test first proves on an ordinary Qt box that the style takes
// effect, then sets up the inspection, opens the case's box and compares the text that was seen.
class PicturedButtonsStyle : public QProxyStyle {
public:
    PicturedButtonsStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

struct BoxCase {
    const char* name;
    std::function<void()> open; // puts the box up and returns once it is closed
    QString text;
    QList<QMessageBox::StandardButton> buttons;
};
using test::PrintTo;

class PlainBoxes : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override {
        previousStyle = QApplication::style()->name();
        // QApplication takes ownership of the new style and deletes the one it replaces, so the
        // old style is kept by name, not by pointer.
        QApplication::setStyle(new PicturedButtonsStyle);
        folder.addFile("castle1.j2l", 10);
        test::enterFolder(folder.nativePath());
    }
    void TearDown() override { QApplication::setStyle(previousStyle); }
    QString previousStyle;
    test::GameFolder folder;
};

TEST_P(PlainBoxes, ShowButtonsWithWordsAndNoPicture) {
    {
        // Without this check the case could pass merely because the style gave no button a
        // picture.
        QMessageBox qtOwn;
        qtOwn.setStandardButtons(QMessageBox::Ok);
        ASSERT_FALSE(qtOwn.button(QMessageBox::Ok)->icon().isNull())
            << "this style gives dialog buttons no pictures";
    }
    QString seen;
    bool inspected = false;
    // This must come before open(), which returns only once the box is closed. A failed ASSERT in
    // the lambda leaves just the lambda, so `inspected` stays false and the check after open()
    // reports it.
    test::answerNextMessageBox(&seen, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        inspected = true;
        EXPECT_EQ(box->windowTitle(), "Lumiver");
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        // The count together with the lookups below pins the exact set: for Question, two buttons
        // in all, with Yes and No both found, leave no room for a third.
        EXPECT_EQ(box->buttons().size(), GetParam().buttons.size());
        for (const QMessageBox::StandardButton which : GetParam().buttons) {
            QAbstractButton* button = box->button(which);
            ASSERT_TRUE(button) << "no button " << int(which);
            EXPECT_FALSE(button->text().isEmpty());
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        }
    });
    GetParam().open();
    EXPECT_TRUE(inspected) << "no box came up";
    EXPECT_EQ(seen, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PlainBoxes,
                         ::testing::Values(
                             // "Delete Level" with no level selected, clicked in the real window.
                             BoxCase{"MessageOfTheProgram",
                                     [] { test::clickOn(test::showForm1().Label8); },
                                     "Select A Level File First Please",
                                     {QMessageBox::Ok}},
                             BoxCase{"Question",
                                     [] {
                                         PlainMessageBox box("Delete 'castle1.j2l' for good?",
                                                             QMessageBox::Yes | QMessageBox::No);
                                         // The answer is dropped, so this case deletes no file
                                         // whichever button closes the box.
                                         box.exec();
                                     },
                                     "Delete 'castle1.j2l' for good?",
                                     {QMessageBox::Yes, QMessageBox::No}}),
                         test::RowName());

} // namespace
} // namespace lumiver
