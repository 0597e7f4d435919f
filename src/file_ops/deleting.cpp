// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_ops/deleting.h"

#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/trash.h"
#include "platform/toolkit/services.h"
#include "windows/folder_truth.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

// Each delete label's Click handler; the kind table gives the rest.
const KindClick kDeleteActions[] = {
    {Kind::Level, Label8_Click}, {Kind::Music, Label9_Click}, {Kind::Tileset, Label10_Click}};

// Reads the kind's list from the source folder again and writes its count, so
// the label always matches what the list shows.
void rereadList(Form1& form, const KindGroup& action) {
    FileListBox& list = form.*action.list;
    try {
        list.setFileName(form.Dir1.path());
    } catch (const Error&) {
        // The source folder itself went away; the refresh below empties the list.
    }
    list.refresh();
    (form.*action.count).setCaption(countText(list));
}

int indexOf(const FileListBox& list, const QString& name) {
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.list(i) == name)
            return i;
    }
    return -1;
}

// A deletion the folder itself did not prevent: the window shows the disk as
// it is before the user reads why; a file that is still there stays
// selected, one that is gone is not.
void showFailedDeletion(Form1& form, const KindGroup& action, const QString& name, const Error& e) {
    rereadList(form, action);
    FileListBox& list = form.*action.list;
    if (const int still = indexOf(list, name); still >= 0) {
        list.setListIndex(still);
    } else {
        (form.*action.name).setText(QString());
        (form.*action.size).setCaption(QString());
    }
    services().messageBox(QString::fromStdString(e.what()));
}

// Where no trash can take the file, the user decides: the file goes for
// good only when asked to, and stays by default.
bool deleteForGoodIfAsked(const QString& path, const FolderId& folder, const FileIdentity& identity,
                          const QString& refusal) {
    const QString question = "The " + trashName() + " cannot take '" + isolatedName(path) +
                             "': " + refusal + ".\n\nDelete it for good, or keep it?";
    if (!services().question(question, "Delete for good", "Keep"))
        return false;
    services().deleteForGood(path, folder, identity);
    return true;
}

void deleteSelected(Form1& form, const KindGroup& action) {
    TextBox& nameBox = form.*action.name;
    const QString name = nameBox.text();
    if (name.isEmpty()) {
        services().messageBox(action.deleteNothingSelected);
        return;
    }
    const QString path = form.Text4.text() + name;
    // Looked up in the folder the list read, and only the file that was
    // selected, not whatever the path names now.
    const FolderId folder = (form.*action.list).folder();
    const FileIdentity identity = nameBox.fileIdentity();
    try {
        const TrashResult result = services().moveToTrash(path, folder, identity);
        // Kept: the file and the window stay as they are.
        if (!result.trashed && !deleteForGoodIfAsked(path, folder, identity, result.refusal))
            return;
    } catch (const FileError& e) {
        if (answerChangedFile(form, e, name, "Nothing was deleted.") ||
            answerSourceFolderFailure(form, e, "Nothing was deleted.",
                                      "Cannot delete '" + isolatedName(path) + "'"))
            return;
        showFailedDeletion(form, action, name, e);
        return;
    } catch (const Error& e) {
        showFailedDeletion(form, action, name, e);
        return;
    }
    nameBox.setText(QString());
    rereadList(form, action);
    (form.*action.size).setCaption(QString());
}

} // namespace

void Label8_Click(Form1& form) { deleteSelected(form, kindGroup(Kind::Level)); }
void Label9_Click(Form1& form) { deleteSelected(form, kindGroup(Kind::Music)); }
void Label10_Click(Form1& form) { deleteSelected(form, kindGroup(Kind::Tileset)); }

void wireDeleting(Form1& form) { wireKindClicks(form, &KindGroup::deleteLabel, kDeleteActions); }

} // namespace lumiver
