// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folder floor: how a competent program fills a directory list and its
// file lists from one folder. One opendir/readdir pass; a name is decoded
// only when it is a subfolder or matches a list; each list is sorted
// case-insensitively on keys folded once per name (as QDir sorts with
// QDir::IgnoreCase). Plain POSIX and QtCore, nothing of Lumiver's.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumiver::bench {

// One list's patterns, "*.mod;*.s3m": only "*.suffix" patterns, matched
// case-insensitively (what the program's lists use).
class SuffixSet {
public:
    explicit SuffixSet(const QString& patterns);
    bool matches(const char* name, std::size_t length) const;

private:
    std::vector<QByteArray> suffixes_; // lower case, with the dot
};

struct FolderContents {
    QStringList subfolders;         // hidden ones too
    std::vector<QStringList> files; // one per SuffixSet given, hidden names left out
};

// Throws std::runtime_error when the folder cannot be read.
FolderContents readFolderOnce(const QByteArray& path, const std::vector<SuffixSet>& lists);

void sortCaseInsensitive(QStringList& names);

} // namespace lumiver::bench
