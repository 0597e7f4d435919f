// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Input as a user gives it: clicks on list entries with any button, keys,
// the wheel, picks in a drive list's popup, menu commands from the menu bar.
// Every helper sends real Qt events to the real widgets; none writes the
// state the input would produce.

#include <QString>
#include <Qt>

class QAbstractItemView;

namespace lumiver {

class Control;
class DirListBox;
class DriveListBox;
class FileListBox;
class Window;

namespace test {

// Clicks the entry of a file list whose name is exactly `name` (scrolled into
// view first, as the user scrolls to it).
void clickEntry(FileListBox& list, const QString& name, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = {});
void doubleClickEntry(FileListBox& list, const QString& name);
// Clicks the entry of a file list and checks that the list then has it selected.
void selectFile(FileListBox& list, const QString& name);

// Clicks or double-clicks (opens) the entry of a directory list whose text is
// `name`; subfolders are looked for before the chain of open folders.
void clickEntry(DirListBox& dir, const QString& name, Qt::MouseButton button = Qt::LeftButton);
void openEntry(DirListBox& dir, const QString& name);

// Moves the keyboard focus to a control with the Tab key, from wherever it
// is, as the user does; a failure when Tab never reaches it.
void focusOn(Control& control);
// A key press and release on a control, which gets the focus first when it
// has not got it.
void pressKey(Control& control, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
// Types characters into a control, one key after the other.
void typeText(Control& control, const QString& text);
// Turns the wheel over the middle of a control by `notches` steps; positive
// turns it away from the user (up).
void wheelOver(Control& control, int notches);

// Opens a drive list's popup with a click: the popup's list once it shows,
// or null (and a failure) when it did not.
QAbstractItemView* openDriveList(DriveListBox& drive);
// Opens a drive list's popup with a click and clicks the entry with that
// drive text.
void pickDrive(DriveListBox& drive, const QString& text);

// Clicks a command of a window's menu bar.
void chooseMenu(Window& window, const QString& caption);

} // namespace test
} // namespace lumiver
