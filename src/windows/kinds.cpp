// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/kinds.h"

#include "platform/system/directory_reader.h"

namespace lumiver {

// Runs the steps that visit the kinds by walking the order arrays and reaching each control of
// Form1 through the member pointers in its kind's row.
void repoint(Form1& form) {
    const QString& path = form.Dir1.path();
    // Lists pointed at one new folder together read it once between them.
    SharedFolderReading oneReading;
    for (const Kind kind : kRepointOrder)
        (form.*kindGroup(kind).list).setFileName(path);
}

QString countText(const FileListBox& list) { return QString::number(list.listCount()); }

void writeCounts(Form1& form) {
    for (const Kind kind : kCountOrder) {
        const KindGroup& group = kindGroup(kind);
        (form.*group.count).setCaption(countText(form.*group.list));
    }
}

bool selectAsClicked(FileListBox& list, const QString& name) {
    // The comparison is case-sensitive, so "A.j2l" does not select "a.j2l".
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.list(i) == name) {
            list.setListIndex(i);
            // The index is set before this, so the handler already finds the entry selected.
            if (list.Click)
                list.Click();
            return true;
        }
    }
    return false;
}

} // namespace lumiver
