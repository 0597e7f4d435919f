// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/form1_drop.h"

#include <cerrno>

#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/toolkit/services.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

// Opens a folder in Dir1; false, with the user told why, when it cannot be.
bool openInDir1(Form1& form, const QString& folder) {
    try {
        form.Dir1.openFolder(folder);
        return true;
    } catch (const Error& e) {
        services().messageBox(QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace

void Form_DragDrop(Form1& form) {
    const QString path = form.droppedPath();
    // Whether it is a folder is found by opening it, on the folder reader:
    // the window itself looks at no file.
    try {
        form.Dir1.openFolder(path);
        return;
    } catch (const Error& e) {
        if (e.code() != ENOTDIR) {
            services().messageBox(QString::fromStdString(e.what()));
            return;
        }
    }
    const qsizetype slash = path.lastIndexOf(kSeparator);
    const QString name = path.mid(slash + 1);
    if (!openInDir1(form, slash == 0 ? rootOf(path) : path.left(slash)))
        return;
    for (const KindGroup& group : kKinds) {
        if (selectAsClicked(form.*group.list, name))
            return;
    }
}

void wireDrop(Form1& form) {
    form.DragDrop = [&form] { Form_DragDrop(form); };
}

} // namespace lumiver
