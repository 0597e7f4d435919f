// SPDX-License-Identifier: GPL-3.0-or-later
#include "one_pass_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace lumiver::bench {

namespace {

// Lists a folder from one pass over its directory stream and returns sorted subfolders and one
// sorted file list per suffix set. Each SuffixSet prepares its patterns beforehand, so
// readFolderOnce can test the raw bytes that readdir delivers and build a QString only for
// accepted names. Sorting comes last, once every list is complete. Nothing is kept between calls;
// an unsupported pattern or a folder that cannot be opened throws std::runtime_error.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool isDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

} // namespace

SuffixSet::SuffixSet(const QString& patterns) {
    for (const QString& p : patterns.split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        if (!trimmed.startsWith("*.") || trimmed.indexOf('*', 1) >= 0 || trimmed.contains('?'))
            throw std::runtime_error("the folder floor takes only *.suffix patterns, not " +
                                     trimmed.toStdString());
        // Dropping only the star keeps the dot, so "*.IT" becomes ".it" and does not match "edit".
        // The suffix must be lower case here because matches() lowers only the name's side.
        suffixes_.push_back(trimmed.mid(1).toLower().toUtf8());
    }
}

bool SuffixSet::matches(const char* name, std::size_t length) const {
    for (const QByteArray& s : suffixes_) {
        const auto n = std::size_t(s.size());
        if (length < n)
            continue;
        const char* tail = name + length - n;
        std::size_t i = 0;
        while (i < n && lower(tail[i]) == s[qsizetype(i)])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

void sortCaseInsensitive(QStringList& names) {
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (QString& name : names) {
        QString key = name.toCaseFolded();
        keyed.emplace_back(std::move(key), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
        // Names with equal keys, such as "README" and "Readme", fall back to their original
        // spelling, so their order does not depend on readdir.
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[qsizetype(i)] = std::move(keyed[i].second);
}

FolderContents readFolderOnce(const QByteArray& path, const std::vector<SuffixSet>& lists) {
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + std::strerror(errno));
    const int fd = ::dirfd(dir);
    FolderContents out;
    out.files.resize(lists.size());
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (isDot(name))
            continue;
        bool folder = e->d_type == DT_DIR;
        // A link, or an entry whose type the file system does not report, needs a stat. It follows
        // links, so a link to a folder counts as a subfolder; if the stat fails, as for a dangling
        // link, the entry is treated as a file.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        const std::size_t length = std::strlen(name);
        if (folder) {
            out.subfolders.push_back(QString::fromUtf8(name, qsizetype(length)));
            continue;
        }
        // This test comes after the folder branch, so it drops hidden files but keeps hidden
        // subfolders.
        if (name[0] == '.')
            continue;
        // Each list filters on its own: a name may belong to more than one.
        for (std::size_t k = 0; k < lists.size(); ++k) {
            if (lists[k].matches(name, length))
                out.files[k].push_back(QString::fromUtf8(name, qsizetype(length)));
        }
    }
    ::closedir(dir);
    sortCaseInsensitive(out.subfolders);
    for (QStringList& list : out.files)
        sortCaseInsensitive(list);
    return out;
}

} // namespace lumiver::bench
