// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/system/directory_reader.h"

namespace lumiver {

// The lists' folder readings as long work (long_work.h): on the worker of
// the folder's volume, the window painting meanwhile, and after half a
// second a progress dialog with Cancel, which throws Cancelled here. Inside
// a SharedFolderReading scope the file lists share one reading of a folder,
// and a folder that did not answer is not asked again: Cancelled at once.
Subfolders readSubfoldersWaiting(const QString& directory);
MatchingFiles readFilesWaiting(const QString& directory, const std::vector<QByteArray>& patterns);

// The patterns a file list shows, from when it is made to when it goes: a
// folder's reading keeps only the names that match one of the file lists'
// patterns (and whatever may be a folder), so the names no list shows are
// never kept. showPatterns replaces what the list showed before.
void showPatterns(const void* list, std::vector<QByteArray> patterns);
void forgetPatterns(const void* list);

// The one message after a window's load whose start folder did not answer
// before the user stopped waiting: the lists open empty on that folder.
void tellStartFolderDidNotAnswer(const QString& directory);

} // namespace lumiver
