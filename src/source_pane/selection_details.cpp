// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_pane/selection_details.h"

#include <QLocale>

#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/toolkit/services.h"
#include "windows/folder_truth.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

// Each list's Click handler.
const KindClick kClicks[] = {
    {Kind::Level, Level_Click}, {Kind::Music, Music_Click}, {Kind::Tileset, Tileset_Click}};

void showSelection(Form1& form, const KindGroup& kind) {
    TextBox& name = form.*kind.name;
    Label& size = form.*kind.size;
    name.setText((form.*kind.list).fileName());
    if (name.text().isEmpty()) {
        // Nothing selected: the source folder itself has no size to show.
        size.setCaption(QString());
        return;
    }
    FileDetails details;
    // What was seen when nothing could be: no file, which any file found
    // under the name later is not.
    details.identity.known = true;
    try {
        // Measured in the folder the list read, not whatever the path names now.
        details =
            services().fileDetails(form.Text4.text() + name.text(), (form.*kind.list).folder());
    } catch (const FileError& e) {
        // A folder replaced since it was read is shown as it is now; one that
        // went away only leaves the size empty, like a file that did.
        if (e.failure() == FileFailure::FolderChanged &&
            answerSourceFolderFailure(form, e, QString(), QString()))
            return;
    } catch (const Error&) {
    }
    // Kept with the name: Delete and Copy act only on this very file.
    name.setFileIdentity(details.identity);
    // No length: renamed or deleted by another program since the list was
    // read. An old size would belong to another file, and a message on every
    // click would only nag.
    size.setCaption(details.length ? sizeText(*details.length) : QString());
}

} // namespace

QString sizeText(std::int64_t length) {
    // Whole bytes over 1000 are exact in decimal, so integers give the same
    // digits a double would, also past 2 GiB and without rounding surprises.
    const bool negative = length < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(length) : std::uint64_t(length);
    QString text;
    if (negative)
        text += u'-';
    text += QString::number(magnitude / 1000);
    unsigned remainder = unsigned(magnitude % 1000);
    if (remainder != 0) {
        int digits = 3;
        while (remainder % 10 == 0) {
            remainder /= 10;
            --digits;
        }
        text += QLocale().decimalPoint();
        text += QString::number(remainder).rightJustified(digits, u'0');
    }
    text += u" KB";
    return text;
}

void Level_Click(Form1& form) { showSelection(form, kindGroup(Kind::Level)); }

void Music_Click(Form1& form) { showSelection(form, kindGroup(Kind::Music)); }

void Tileset_Click(Form1& form) { showSelection(form, kindGroup(Kind::Tileset)); }

void wireSelectionDetails(Form1& form) { wireKindClicks(form, &KindGroup::list, kClicks); }

} // namespace lumiver
