#include "file_ops/copying.h"

#include <exception>

#include "platform/file_error.h"
#include "platform/services.h"
#include "source_pane/folder_truth.h"
#include "windows/form1.h"

namespace lumiver {

namespace {

struct CopyAction {
    Label Form1::*label;
    TextBox Form1::*name;
    FileListBox Form1::*list;
    const char* nothingSelected;
    void (*handler)(Form1&);
};

const CopyAction kCopyActions[] = {
    {&Form1::Label18, &Form1::MusicName, &Form1::Music, "Please Select A Music File First",
     Label18_Click},
    {&Form1::Label19, &Form1::TileName, &Form1::Tileset, "Please Select A Tileset File First",
     Label19_Click},
    {&Form1::Label20, &Form1::LevelName, &Form1::Level, "Please Select A Level File First",
     Label20_Click},
};

const char* const kRefused = "File Already Exists - Permission Denied";

const char* const kNotCopied = "Nothing was copied.";

// What the user reads after a failed copy whose source folder was still the
// one shown; a destination that changed is shown again first.
QString failureMessage(Form1& form, const FileError& e, const QString& name) {
    if (e.failure() == FileFailure::FolderChanged && e.side() == FileSide::Target) {
        const QString folderText = form.Text1.text();
        form.Dir2.refresh();
        return folderChangedMessage(folderText, kNotCopied,
                                    "The destination list now shows what that folder holds.");
    }
    switch (e.failure()) {
    case FileFailure::Exists:
    case FileFailure::Refused:
        return kRefused;
    default:
        return "Cannot copy '" + name + "' to '" + form.Text1.text() +
               "': " + QString::fromStdString(e.reason());
    }
}

void copySelected(Form1& form, const CopyAction& action) {
    const QString name = (form.*action.name).text();
    if (name.isEmpty()) {
        services().messageBox(action.nothingSelected);
        return;
    }
    try {
        // The copy service refuses to replace anything (a file of that name,
        // the source itself) and leaves nothing behind when it fails. Both
        // folders are the ones the lists read and chose, or nothing is done.
        services().copyFile(form.Text4.text() + name, form.Text1.text() + name,
                            (form.*action.list).folder(), form.Dir2.folder());
    } catch (const FileError& e) {
        const QString failed = "Cannot copy '" + name + "' to '" + form.Text1.text() + "'";
        if (!answerSourceFolderFailure(form, e, kNotCopied, failed))
            services().messageBox(failureMessage(form, e, name));
        return;
    } catch (const std::exception&) {
        services().messageBox(kRefused);
        return;
    }
    services().messageBox("File " + name + " was copied successfully.");
}

} // namespace

void Label18_Click(Form1& form) { copySelected(form, kCopyActions[0]); }
void Label19_Click(Form1& form) { copySelected(form, kCopyActions[1]); }
void Label20_Click(Form1& form) { copySelected(form, kCopyActions[2]); }

void wireCopying(Form1& form) {
    for (const CopyAction& action : kCopyActions)
        (form.*action.label).Click = [&form, handler = action.handler] { handler(form); };
}

} // namespace lumiver
