// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_ops/copying.h"

#include <exception>

#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/toolkit/services.h"
#include "windows/folder_truth.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

// Each copy label's Click handler; the kind table gives the rest.
const KindClick kCopyActions[] = {
    {Kind::Music, Label18_Click}, {Kind::Tileset, Label19_Click}, {Kind::Level, Label20_Click}};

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
        return "Cannot copy '" + isolatedName(name) + "' to '" + isolatedName(form.Text1.text()) +
               "': " + QString::fromStdString(e.reason());
    }
}

void copySelected(Form1& form, const KindGroup& action) {
    const QString name = (form.*action.name).text();
    if (name.isEmpty()) {
        services().messageBox(action.copyNothingSelected);
        return;
    }
    try {
        // The copy service refuses to replace anything (a file of that name,
        // the source itself) and leaves nothing behind when it fails. Both
        // folders are the ones the lists read and chose, or nothing is done.
        // And only the file that was selected is copied.
        services().copyFile(form.Text4.text() + name, form.Text1.text() + name,
                            (form.*action.list).folder(), form.Dir2.folder(),
                            (form.*action.name).fileIdentity());
    } catch (const FileError& e) {
        const QString failed =
            "Cannot copy '" + isolatedName(name) + "' to '" + isolatedName(form.Text1.text()) + "'";
        if (!answerChangedFile(form, e, name, kNotCopied) &&
            !answerSourceFolderFailure(form, e, kNotCopied, failed))
            services().messageBox(failureMessage(form, e, name));
        return;
    } catch (const std::exception&) {
        services().messageBox(kRefused);
        return;
    }
    // Isolated: no name can reorder the sentence around it.
    services().messageBox("File " + isolatedName(name) + " was copied successfully.");
}

} // namespace

void Label18_Click(Form1& form) { copySelected(form, kindGroup(Kind::Music)); }
void Label19_Click(Form1& form) { copySelected(form, kindGroup(Kind::Tileset)); }
void Label20_Click(Form1& form) { copySelected(form, kindGroup(Kind::Level)); }

void wireCopying(Form1& form) { wireKindClicks(form, &KindGroup::copyLabel, kCopyActions); }

} // namespace lumiver
