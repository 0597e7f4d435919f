#include "file_ops/copying.h"

#include <exception>

#include "platform/services.h"
#include "windows/form1.h"

namespace lumiver {

namespace {

struct CopyAction {
    Label Form1::*label;
    TextBox Form1::*name;
    const char* nothingSelected;
    void (*handler)(Form1&);
};

const CopyAction kCopyActions[] = {
    {&Form1::Label18, &Form1::MusicName, "Please Select A Music File First", Label18_Click},
    {&Form1::Label19, &Form1::TileName, "Please Select A Tileset File First", Label19_Click},
    {&Form1::Label20, &Form1::LevelName, "Please Select A Level File First", Label20_Click},
};

void copySelected(Form1& form, const CopyAction& action) {
    const QString name = (form.*action.name).text();
    if (name.isEmpty()) {
        services().messageBox(action.nothingSelected);
        return;
    }
    try {
        // The copy service refuses to replace anything (a file of that name,
        // the source itself) and leaves nothing behind when it fails.
        services().copyFile(form.Text4.text() + name, form.Text1.text() + name);
    } catch (const std::exception&) {
        // One message stands for every cause.
        services().messageBox("File Already Exists - Permission Denied");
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
