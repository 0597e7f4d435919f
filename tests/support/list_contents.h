// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a list shows, read back for comparison: the names of a file list in
// order, and the rows of a directory list as drawn.

#include <QStringList>

namespace lumiver {

class DirListBox;
class FileListBox;

namespace test {

QStringList listedNames(const FileListBox& list);
QStringList shownRows(DirListBox& dir);

} // namespace test
} // namespace lumiver
