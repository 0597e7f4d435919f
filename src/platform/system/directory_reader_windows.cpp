// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "platform/system/directory_reader.h"
#include "platform/system/directory_reading.h"
#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/system/win32.h"

namespace lumiver {

namespace {

[[noreturn]] void cannotOpen(const QString& directory, DWORD error) {
    throw Error("Cannot open the folder '" + isolatedName(directory).toStdString() +
                    "': " + reasonOf(error),
                errnoOf(error));
}

// The search of every entry of a folder: one pass, large fetches, no short
// names asked for.
class Search {
public:
    explicit Search(const std::wstring& folder) {
        const std::wstring pattern = folder + (folder.ends_with(L'\\') ? L"*" : L"\\*");
        find_ = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
        // A folder with no entries at all (a drive's empty root) has none
        // to find; every other failure is the folder's.
        error_ = find_ == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        if (error_ == ERROR_FILE_NOT_FOUND)
            error_ = ERROR_NO_MORE_FILES;
    }
    ~Search() {
        if (find_ != INVALID_HANDLE_VALUE)
            ::FindClose(find_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The entry found, or null at the end or on a failure (error() says).
    const WIN32_FIND_DATAW* next() {
        if (error_)
            return nullptr;
        if (started_ && !::FindNextFileW(find_, &data_)) {
            error_ = ::GetLastError();
            return nullptr;
        }
        started_ = true;
        return &data_;
    }
    DWORD error() const { return error_ == ERROR_NO_MORE_FILES ? 0 : error_; }

private:
    HANDLE find_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data_{};
    DWORD error_ = 0;
    bool started_ = false;
};

bool isDot(const wchar_t* n) { return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)); }

// A symbolic link or a junction, whose own attributes do not say what it
// reaches; other reparse points (a cloud file's placeholder) are what their
// attributes say, and are not opened.
bool isLink(const WIN32_FIND_DATAW& e) {
    return (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (e.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
            e.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT ||
            (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
}

// Whether what a link reaches is a folder; a dangling link is not.
bool reachesFolder(const std::wstring& path) {
    const Handle handle = openForQuestions(path);
    BY_HANDLE_FILE_INFORMATION info{};
    return handle.valid() && ::GetFileInformationByHandle(handle.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One pass over a folder, held still while it is read (win32.h): its names,
// in one buffer, exactly as the system gave them, with whether each is a
// folder. A link to a folder (a symbolic link, a junction) is asked about
// during the pass, while the folder is held, so nothing is left to look up.
class FolderPass : public FolderEntries {
public:
    FolderPass(const QString& directory, Progress* progress) : directory_(directory) {
        const NoDiskBoxes quiet;
        const std::wstring path = widePath(directory);
        const HeldFolder held = holdFolder(path);
        if (held.error)
            cannotOpen(directory, held.error);
        id_ = {held.volume, held.fileIndex, true};
        ReadCount count(progress);
        Search search(path);
        while (const WIN32_FIND_DATAW* e = search.next()) {
            count.entry();
            if (isDot(e->cFileName))
                continue;
            const std::size_t length = std::wcslen(e->cFileName);
            const DWORD attributes = e->dwFileAttributes;
            bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
            if (isLink(*e))
                folder = reachesFolder(path + (path.ends_with(L'\\') ? L"" : L"\\") +
                                       std::wstring(e->cFileName, length));
            entries_.push_back(
                {std::uint32_t(names_.size()), std::uint32_t(length), folder,
                 (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
            names_.append(e->cFileName, length);
        }
        if (search.error())
            cannotOpen(directory, search.error());
        count.end();
        names_.shrink_to_fit();
    }

    const QString& directory() const override { return directory_; }

    MatchingFiles files(const std::vector<QByteArray>& patterns) override {
        MatchingFiles out;
        out.folder = id_;
        const PatternSet set(patterns);
        for (const Entry& entry : entries_) {
            if (entry.folder || entry.hidden)
                continue;
            QString name = nameOf(entry);
            if (set.matches(encodeName(name)))
                out.names.push_back(std::move(name));
        }
        sortCaseInsensitive(out.names);
        return out;
    }

    bool looksUp(const std::vector<QByteArray>&) const override { return false; }

    // Every name is kept here, so any list's patterns are answered.
    bool keeps(const std::vector<QByteArray>&) const override { return true; }

    Subfolders subfolders() override {
        Subfolders out;
        out.folder = id_;
        for (const Entry& entry : entries_) {
            if (entry.folder)
                out.names.push_back(nameOf(entry));
        }
        sortCaseInsensitive(out.names);
        return out;
    }

    bool looksUpFolders() const override { return false; }

private:
    struct Entry {
        std::uint32_t offset, length;
        bool folder;
        // Hidden or a system file: the file lists leave it out, the folder
        // lists show it.
        bool hidden;
    };

    QString nameOf(const Entry& entry) const {
        return fromWide(names_.data() + entry.offset, qsizetype(entry.length));
    }

    QString directory_;
    FolderId id_;
    std::wstring names_;
    std::vector<Entry> entries_;
};

} // namespace

std::shared_ptr<FolderEntries> readFolderEntries(const QString& directory, Progress* progress,
                                                 const std::vector<QByteArray>*) {
    return std::make_shared<FolderPass>(directory, progress);
}

QString workingFolderProblem(const QString& listed) {
    DWORD error = 0;
    const QString folder = systemWorkingFolder(error);
    if (folder.isEmpty())
        return QString("The folder the program was started in cannot be found: ") +
               reasonOf(error).c_str() + ". The lists show '" + rootOf(folder) + "' instead.";
    // Just listed: it answered.
    if (!listed.isEmpty() && normalizeDirectory(folder) == listed)
        return QString();
    const NoDiskBoxes quiet;
    const HeldFolder probe = holdFolder(widePath(folder));
    if (probe.error)
        return "The folder the program was started in, '" + displayName(folder) +
               "', cannot be read: " + reasonOf(probe.error).c_str() + ".";
    return QString();
}

} // namespace lumiver
