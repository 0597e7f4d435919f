// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumiver {

class Form1;
class FileError;

// Shows the source folder as it is now, as opening it does: Dir1's
// subfolders and the three lists read again, their counts, the source
// directory text, and every name box and size label empty.
void showSourceFolderAgain(Form1& form);

// The message for a folder whose path now names another folder: `folderText`
// is the directory text the user sees (put in isolated, as every name), `notDone` what was not done
// ("Nothing was copied.", may be empty), `shownNow` which list shows the
// truth now.
QString folderChangedMessage(const QString& folderText, const QString& notDone,
                             const QString& shownNow);

// The message for a folder that cannot be opened any more; `failed` says
// what could not be done ("Cannot delete '/games/jazz2/castle1.j2l'", the
// path put in with isolatedName()).
QString folderGoneMessage(const QString& folderText, const QString& reason, const QString& failed);

// When a file service failed because the source folder was replaced or is
// gone: shows the folder again, says so, and returns true. Any other failure
// is left to the caller (false).
bool answerSourceFolderFailure(Form1& form, const FileError& failure, const QString& notDone,
                               const QString& failed);

// When a file service failed because the selected name `name` is another
// file now, or none: shows the source folder again, says so ("The file
// 'castle1.j2l' has changed since it was selected." and `notDone`), and
// returns true. Any other failure is left to the caller (false).
bool answerChangedFile(Form1& form, const FileError& failure, const QString& name,
                       const QString& notDone);

} // namespace lumiver
