// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/folder_truth.h"

#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/toolkit/handler.h"
#include "platform/toolkit/services.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

QString sentences(const QString& first, const QString& notDone, const QString& last) {
    QString text = first;
    if (!notDone.isEmpty())
        text += " " + notDone;
    return text + " " + last;
}

} // namespace

void showSourceFolderAgain(Form1& form) {
    form.Dir1.refresh();
    for (const Kind kind : kRepointOrder)
        (form.*kindGroup(kind).list).refresh();
    // The rest is what a change of folder writes, so Dir1's Change is raised
    // as opening the folder raises it: counts, the directory text, empty
    // selections.
    dispatch(form.Dir1.Change);
}

QString folderChangedMessage(const QString& folderText, const QString& notDone,
                             const QString& shownNow) {
    return sentences("The folder '" + isolatedName(folderText) +
                         "' has changed: another folder now stands under its name.",
                     notDone, shownNow);
}

QString folderGoneMessage(const QString& folderText, const QString& reason, const QString& failed) {
    return failed + ": the folder '" + isolatedName(folderText) + "' is gone or cannot be read (" +
           reason + "). The lists now show what is there.";
}

bool answerSourceFolderFailure(Form1& form, const FileError& failure, const QString& notDone,
                               const QString& failed) {
    if (failure.side() != FileSide::Source)
        return false;
    // The directory text before the lists are read again names the folder
    // the user acted in.
    const QString folderText = form.Text4.text();
    if (failure.failure() == FileFailure::FolderChanged) {
        showSourceFolderAgain(form);
        services().messageBox(folderChangedMessage(folderText, notDone,
                                                   "The lists now show what that folder holds."));
        return true;
    }
    if (failure.failure() == FileFailure::FolderGone) {
        showSourceFolderAgain(form);
        services().messageBox(
            folderGoneMessage(folderText, QString::fromStdString(failure.reason()), failed));
        return true;
    }
    return false;
}

bool answerChangedFile(Form1& form, const FileError& failure, const QString& name,
                       const QString& notDone) {
    if (failure.failure() != FileFailure::FileChanged)
        return false;
    // What another program did shows before the user reads about it.
    showSourceFolderAgain(form);
    services().messageBox("The file '" + isolatedName(name) +
                          "' has changed since it was selected. " + notDone);
    return true;
}

} // namespace lumiver
