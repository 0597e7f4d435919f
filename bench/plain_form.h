// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window built in plain Qt, the obvious way, from a description of one of
// Lumiver's windows (form_description.h): the same kinds of standard widget
// with the same texts, fonts, colours, pictures and sizes. The floors use it;
// nothing here is Lumiver's.

#include <QIcon>
#include <QStringList>
#include <vector>

#include "one_pass_folder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMainWindow;
class QStandardItemModel;
class QStringListModel;

namespace lumiver::bench {

// Reads a description file; throws std::runtime_error when it cannot.
QStringList readDescription(const QString& path);

struct PlainForm {
    QMainWindow* window = nullptr;
    struct FileList {
        QListView* view;
        QStringListModel* model;
        SuffixSet suffixes;
        QLabel* count;
        QString pattern;
    };
    std::vector<FileList> files;
    struct DirList {
        QListView* view;
        QStandardItemModel* model;
        bool source;
    };
    QIcon openFolder, closedFolder;
    std::vector<DirList> dirs;
    std::vector<QLineEdit*> dirTexts; // the source's
    std::vector<QLineEdit*> destTexts;
    std::vector<QComboBox*> drives;
};

enum class PlainLists {
    // QListWidget, filled while the window is built: three QDir readings
    // with name filters for the file lists, one for the directory lists.
    FilledWidgets,
    // Empty model/view lists with uniform item sizes, filled later by
    // showFolder().
    Views,
};

// A splash is borderless. Throws std::runtime_error on a description it
// cannot build.
PlainForm buildPlainForm(const QStringList& lines, PlainLists lists, bool splash = false);

// Points the form at a folder as Lumiver's Dir1_Change does, the competent
// way: one pass over the folder (readFolderOnce) fills the source directory
// list, every file list and its count, and the source directory text. With
// `both`, the destination side shows the same folder too (the same pass).
void showFolder(PlainForm& form, const QString& folder, bool both = false);

// Fills the drive lists from one reading of the mount table.
void fillDrives(PlainForm& form);

} // namespace lumiver::bench
