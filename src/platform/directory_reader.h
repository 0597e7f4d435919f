// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/folder_identity.h"

namespace lumiver {

class Progress;

// Folder reading for the directory and file lists, on readdir, so that names
// keep their bytes (decoded losslessly, see file_names.h). Each throws
// lumiver::Error naming the folder and the system's reason when it cannot be
// read. Results are sorted case-insensitively.

// The folder's subfolders (hidden ones too; links to folders count). `read`,
// when given, receives the identity of the folder the names came from.
// `progress`, when given, counts the entries read and stops the read with
// Cancelled when the user asked it to.
std::vector<QString> readSubfolders(const QString& directory, FolderId* read = nullptr,
                                    Progress* progress = nullptr);

// The folder's files (anything that is not a folder, hidden names left out)
// whose names match one of the wildcard patterns, case-insensitively.
std::vector<QString> readFiles(const QString& directory, const std::vector<QByteArray>& patterns,
                               FolderId* read = nullptr, Progress* progress = nullptr);

// The same reads as long work (long_work.h): a folder that takes long to
// read (a hundred thousand entries on a slow disk) shows the progress
// dialog. Cancel is offered only where the caller changes nothing until the
// read is complete; a cancelled read throws Cancelled.
enum class ReadCancel { NotOffered, Offered };
std::vector<QString> readSubfoldersShowingProgress(const QString& directory, FolderId* read,
                                                   ReadCancel cancel);
std::vector<QString> readFilesShowingProgress(const QString& directory,
                                              const std::vector<QByteArray>& patterns,
                                              FolderId* read);

// Called from the read loop with the entries read so far, now and then and
// once after the last; empty by default. For tests that must act while a
// folder is read.
void setFolderReadHook(std::function<void(std::int64_t entries)> hook);

// How long a ...ShowingProgress read goes on on the calling thread before
// the rest of it moves to long work's thread (10 ms). For tests that must
// see a read move halfway: 0 moves it after its first few hundred entries.
void setFolderReadInPlaceTime(std::chrono::nanoseconds time);

// "*.mod;*.s3m" -> {"*.mod", "*.s3m"}.
std::vector<QByteArray> splitPatterns(const QString& pattern);

// '*' and '?' wildcards, ASCII case folded.
bool matchesPattern(const QByteArray& name, const QByteArray& pattern);

// Whether the path names a folder that can be listed; throws like the others
// when it cannot, returns false when it is not a folder.
bool isListableDirectory(const QString& path);

void sortCaseInsensitive(std::vector<QString>& names);

// While one lives, the readFiles calls for one folder path share a single
// pass over that folder (one open, one run of readdir), each call filtering
// it with its own patterns. For a step that points several lists at a folder
// at once, with nothing in between that could change it; a failed open is
// not kept, so each call meets the failure for itself.
class SharedFolderReading {
public:
    SharedFolderReading();
    ~SharedFolderReading();
    SharedFolderReading(const SharedFolderReading&) = delete;
    SharedFolderReading& operator=(const SharedFolderReading&) = delete;

private:
    SharedFolderReading* outer_;
};

// Empty when the program's working folder can be found and listed; else a
// sentence for the user saying which folder and why (deeper than the system
// can name, no permission).
QString workingFolderProblem();

} // namespace lumiver
