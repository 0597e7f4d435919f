// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/system/folder_identity.h"

namespace lumiver {

class Progress;

// Folder reading for the directory and file lists, on readdir, so that names
// keep their bytes (decoded losslessly, see file_names.h). These are the
// system's side: each blocks while the file system answers, so the lists
// run them on a worker (long_work.h). Each throws lumiver::Error naming the
// folder and the system's reason when it cannot be read, and stops with
// Cancelled between entries once `progress` says so. Results are sorted
// case-insensitively.

// What a folder list shows: the folder's subfolders (hidden ones too; links
// to folders count), and which folder they came from.
struct Subfolders {
    std::vector<QString> names;
    FolderId folder;
};

// What a file list shows: the names that match its patterns.
struct MatchingFiles {
    std::vector<QString> names;
    FolderId folder;
};

// One reading of a folder's entries (one open, one run of readdir) that a
// folder list and the three file lists share, each taking what it shows.
class FolderEntries {
public:
    virtual ~FolderEntries() = default;
    // The subfolders. An entry whose type the reading did not give (a link,
    // a file system that does not say) is looked up in the folder.
    virtual Subfolders subfolders() = 0;
    virtual bool looksUpFolders() const = 0;
    // The entries that are not folders and not hidden, whose names match one
    // of the wildcard patterns, case-insensitively. An entry whose type the
    // reading did not give (a link, a file system that does not say) is
    // looked up in the folder: on a worker, as the reading was.
    virtual MatchingFiles files(const std::vector<QByteArray>& patterns) = 0;
    // Whether files() would look anything up for these patterns; when not,
    // it touches no file system and can run anywhere.
    virtual bool looksUp(const std::vector<QByteArray>& patterns) const = 0;
    // Whether the reading kept every name these patterns match (see
    // readFolderEntries), so that files() can answer for them.
    virtual bool keeps(const std::vector<QByteArray>& patterns) const = 0;
    virtual const QString& directory() const = 0;
};
// Reads a folder's entries. With `keepOnly`, the names of entries that are
// not folders are kept only when they are not hidden and match one of its
// patterns: the names no list shows are never kept.
std::shared_ptr<FolderEntries> readFolderEntries(const QString& directory,
                                                 Progress* progress = nullptr,
                                                 const std::vector<QByteArray>* keepOnly = nullptr);

// While one lives, the lists pointed at one folder share one reading of it
// (kept here by the lists): for a step that points several lists at a
// folder at once, with nothing in between that could change it (a window's
// load, an open of a folder and the re-pointing it causes). A failed
// reading is not kept, so each list meets the failure for itself; a folder
// whose reading was cancelled is not asked again within the scope.
class SharedFolderReading {
public:
    SharedFolderReading();
    ~SharedFolderReading();
    SharedFolderReading(const SharedFolderReading&) = delete;
    SharedFolderReading& operator=(const SharedFolderReading&) = delete;

    // The reading kept for `directory`, or null (also outside a scope).
    static std::shared_ptr<FolderEntries> find(const QString& directory);
    // Keeps a reading, in place of one kept before of the same folder.
    static void keep(std::shared_ptr<FolderEntries> entries);
    // A folder that did not answer before the user stopped waiting.
    static void markUnanswered(const QString& directory);
    static bool unanswered(const QString& directory);

private:
    SharedFolderReading* outer_;
};

// "*.mod;*.s3m" -> {"*.mod", "*.s3m"}.
std::vector<QByteArray> splitPatterns(const QString& pattern);

// '*' and '?' wildcards, ASCII case folded.
bool matchesPattern(const QByteArray& name, const QByteArray& pattern);

void sortCaseInsensitive(std::vector<QString>& names);

// Empty when the program's working folder can be found and listed; else a
// sentence for the user saying which folder and why (deeper than the system
// can name, no permission). `listed`, a folder just listed: when it is the
// working folder, it is not opened again, and nothing blocks.
QString workingFolderProblem(const QString& listed = QString());

} // namespace lumiver
