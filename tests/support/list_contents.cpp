// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/list_contents.h"

#include <QAbstractItemModel>
#include <QListView>

#include "platform/toolkit/dir_list_box.h"
#include "platform/toolkit/file_list_box.h"

namespace lumiver::test {

// Reads back as strings what a list displays, in row order: the file list is asked by index, while
// the directory list is read through the Qt model behind its view.
QStringList listedNames(const FileListBox& list) {
    QStringList out;
    for (int i = 0; i < list.listCount(); ++i)
        out << list.list(i);
    return out;
}

QStringList shownRows(DirListBox& dir) {
    // The box's widget may be the view itself or a holder with the view inside it; when it is
    // neither, the result is empty.
    auto* view = qobject_cast<QListView*>(dir.widget());
    if (!view)
        view = dir.widget()->findChild<QListView*>();
    QStringList out;
    if (!view)
        return out;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

} // namespace lumiver::test
