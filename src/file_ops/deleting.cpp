#include "file_ops/deleting.h"

#include "platform/error.h"
#include "platform/file_error.h"
#include "platform/services.h"
#include "source_pane/folder_truth.h"
#include "source_pane/source_browsing.h"
#include "windows/form1.h"

namespace lumiver {

namespace {

struct DeleteAction {
    Label Form1::*label;
    TextBox Form1::*name;
    FileListBox Form1::*list;
    Label Form1::*count;
    Label Form1::*size;
    const char* nothingSelected;
    void (*handler)(Form1&);
};

const DeleteAction kDeleteActions[] = {
    {&Form1::Label8, &Form1::LevelName, &Form1::Level, &Form1::LevelCount, &Form1::Label15,
     "Select A Level File First Please", Label8_Click},
    {&Form1::Label9, &Form1::MusicName, &Form1::Music, &Form1::MusicCount, &Form1::Label14,
     "Select A Music File First Please", Label9_Click},
    {&Form1::Label10, &Form1::TileName, &Form1::Tileset, &Form1::TileCount, &Form1::Label13,
     "Select A Tileset File First Please", Label10_Click},
};

// Reads the kind's list from the source folder again and writes its count, so
// the label always matches what the list shows.
void rereadList(Form1& form, const DeleteAction& action) {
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
void showFailedDeletion(Form1& form, const DeleteAction& action, const QString& name,
                        const Error& e) {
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

void deleteSelected(Form1& form, const DeleteAction& action) {
    TextBox& nameBox = form.*action.name;
    const QString name = nameBox.text();
    if (name.isEmpty()) {
        services().messageBox(action.nothingSelected);
        return;
    }
    try {
        // Looked up in the folder the list read, not whatever the path names now.
        services().deleteFile(form.Text4.text() + name, (form.*action.list).folder());
    } catch (const FileError& e) {
        if (answerSourceFolderFailure(form, e, "Nothing was deleted.",
                                      "Cannot delete '" + form.Text4.text() + name + "'"))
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

void Label8_Click(Form1& form) { deleteSelected(form, kDeleteActions[0]); }
void Label9_Click(Form1& form) { deleteSelected(form, kDeleteActions[1]); }
void Label10_Click(Form1& form) { deleteSelected(form, kDeleteActions[2]); }

void wireDeleting(Form1& form) {
    for (const DeleteAction& action : kDeleteActions)
        (form.*action.label).Click = [&form, handler = action.handler] { handler(form); };
}

} // namespace lumiver
