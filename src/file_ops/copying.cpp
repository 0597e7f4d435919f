#include "file_ops/copying.h"

#include <exception>

#include "platform/services.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

// Each copy label's Click handler; the kind table gives the rest.
const KindClick kCopyActions[] = {
    {Kind::Music, Label18_Click}, {Kind::Tileset, Label19_Click}, {Kind::Level, Label20_Click}};

void copySelected(Form1& form, const KindGroup& action) {
    const QString name = (form.*action.name).text();
    if (name.isEmpty()) {
        services().messageBox(action.copyNothingSelected);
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

void Label18_Click(Form1& form) { copySelected(form, kindGroup(Kind::Music)); }
void Label19_Click(Form1& form) { copySelected(form, kindGroup(Kind::Tileset)); }
void Label20_Click(Form1& form) { copySelected(form, kindGroup(Kind::Level)); }

void wireCopying(Form1& form) { wireKindClicks(form, &KindGroup::copyLabel, kCopyActions); }

} // namespace lumiver
