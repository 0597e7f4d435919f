#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/folder_identity.h"

namespace lumiver {

// Folder reading for the directory and file lists, on readdir, so that names
// keep their bytes (decoded losslessly, see file_names.h). Each throws
// lumiver::Error naming the folder and the system's reason when it cannot be
// read. Results are sorted case-insensitively.

// The folder's subfolders (hidden ones too; links to folders count). `read`,
// when given, receives the identity of the folder the names came from.
std::vector<QString> readSubfolders(const QString& directory, FolderId* read = nullptr);

// The folder's files (anything that is not a folder, hidden names left out)
// whose names match one of the wildcard patterns, case-insensitively.
std::vector<QString> readFiles(const QString& directory, const std::vector<QByteArray>& patterns,
                               FolderId* read = nullptr);

// "*.mod;*.s3m" -> {"*.mod", "*.s3m"}.
std::vector<QByteArray> splitPatterns(const QString& pattern);

// '*' and '?' wildcards, ASCII case folded.
bool matchesPattern(const QByteArray& name, const QByteArray& pattern);

// Whether the path names a folder that can be listed; throws like the others
// when it cannot, returns false when it is not a folder.
bool isListableDirectory(const QString& path);

void sortCaseInsensitive(std::vector<QString>& names);

// Empty when the program's working folder can be found and listed; else a
// sentence for the user saying which folder and why (deeper than the system
// can name, no permission).
QString workingFolderProblem();

} // namespace lumiver
