// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "platform/system/file_names.h"
#include "platform/toolkit/dir_list_box.h"
#include "platform/toolkit/drive_list_box.h"
#include "platform/toolkit/file_list_box.h"
#include "platform/toolkit/window.h"

namespace lumiver::test {

namespace {

QListView* listView(const Control& control) { return static_cast<QListView*>(control.widget()); }

// The row of a list view showing `text`, searched from the bottom; -1 if none.
int rowShowing(QListView* view, const QString& text) {
    for (int r = view->model()->rowCount() - 1; r >= 0; --r) {
        if (view->model()->index(r, 0).data().toString() == text)
            return r;
    }
    return -1;
}

QPoint centreOfRow(QListView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

int fileRow(FileListBox& list, const QString& name) {
    for (int r = 0; r < list.listCount(); ++r) {
        if (list.list(r) == name)
            return r;
    }
    ADD_FAILURE() << "not listed: " << displayName(name).toStdString();
    return -1;
}

} // namespace

void clickEntry(FileListBox& list, const QString& name, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers) {
    const int row = fileRow(list, name);
    if (row < 0)
        return;
    QListView* view = listView(list);
    QTest::mouseClick(view->viewport(), button, modifiers, centreOfRow(view, row));
}

void doubleClickEntry(FileListBox& list, const QString& name) {
    const int row = fileRow(list, name);
    if (row < 0)
        return;
    QListView* view = listView(list);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOfRow(view, row));
}

void selectFile(FileListBox& list, const QString& name) {
    clickEntry(list, name);
    EXPECT_EQ(list.fileName(), name)
        << "the click did not select " << displayName(name).toStdString();
}

void clickEntry(DirListBox& dir, const QString& name, Qt::MouseButton button) {
    QListView* view = listView(dir);
    const int row = rowShowing(view, displayName(name));
    if (row < 0) {
        ADD_FAILURE() << "no folder entry " << displayName(name).toStdString();
        return;
    }
    QTest::mouseClick(view->viewport(), button, {}, centreOfRow(view, row));
}

void openEntry(DirListBox& dir, const QString& name) {
    QListView* view = listView(dir);
    const int row = rowShowing(view, displayName(name));
    if (row < 0) {
        ADD_FAILURE() << "no folder entry " << displayName(name).toStdString();
        return;
    }
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOfRow(view, row));
}

void focusOn(Control& control) {
    QWidget* target = control.widget();
    QWidget* window = target->window();
    if (!window->isActiveWindow()) {
        // As a click on its title bar would.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            ADD_FAILURE() << "the window of the " << target->metaObject()->className()
                          << " did not become active";
            return;
        }
    }
    // Round the window's tab order from wherever the focus is; each stop is
    // passed at most once.
    const qsizetype stops = window->findChildren<QWidget*>().size() + 1;
    for (qsizetype i = 0; i < stops && !target->hasFocus(); ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from && from->window() == window ? from : window, Qt::Key_Tab);
    }
    if (!target->hasFocus())
        ADD_FAILURE() << "the Tab key never reaches the " << target->metaObject()->className()
                      << " at " << target->x() << "," << target->y();
}

// Whether the control must first be reached with Tab: its window is in front
// and the focus elsewhere. Behind another window (a progress dialog), a key
// goes to the control as input already on its way there.
namespace {
bool needsFocus(QWidget* w) { return !w->hasFocus() && w->window()->isActiveWindow(); }
} // namespace

void pressKey(Control& control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* w = control.widget();
    if (needsFocus(w))
        focusOn(control);
    QTest::keyClick(w, key, modifiers);
}

void typeText(Control& control, const QString& text) {
    QWidget* w = control.widget();
    if (needsFocus(w))
        focusOn(control);
    QTest::keyClicks(w, text);
}

void wheelOver(Control& control, int notches) {
    QWidget* w = control.widget();
    // Item views take the wheel on their viewport.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(w))
        w = view->viewport();
    const QPoint local = w->rect().center();
    QWheelEvent wheel(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

QAbstractItemView* openDriveList(DriveListBox& drive) {
    auto* combo = static_cast<QComboBox*>(drive.widget());
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    QAbstractItemView* popup = combo->view();
    if (!QTest::qWaitForWindowExposed(popup->window())) {
        ADD_FAILURE() << "the drive list's popup did not open";
        return nullptr;
    }
    return popup;
}

void pickDrive(DriveListBox& drive, const QString& text) {
    auto* combo = static_cast<QComboBox*>(drive.widget());
    const int row = combo->findText(displayName(text), Qt::MatchExactly);
    if (row < 0) {
        ADD_FAILURE() << "no drive entry " << displayName(text).toStdString();
        return;
    }
    QAbstractItemView* popup = openDriveList(drive);
    if (!popup)
        return;
    const QModelIndex index = popup->model()->index(row, 0);
    popup->scrollTo(index);
    const QRect entry = popup->visualRect(index);
    const QPoint at = entry.center();
    // The hand moves over the popup before it clicks: Qt takes a release
    // next to where the popup was opened, soon after, as the end of that
    // opening click rather than as a pick.
    QTest::mouseMove(popup->viewport(), QPoint(entry.right() - 2, at.y()));
    QTest::mouseMove(popup->viewport(), QPoint(entry.left() + 2, at.y()));
    QTest::mouseMove(popup->viewport(), at);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(popup->window()->isVisible()) << "the drive list's popup stayed open";
}

void chooseMenu(Window& window, const QString& caption) {
    QMenuBar* bar = window.menuBar();
    for (QAction* action : bar->actions()) {
        if (action->text() == caption) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no menu command " << caption.toStdString();
}

} // namespace lumiver::test
