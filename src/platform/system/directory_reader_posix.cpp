// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/directory_reader.h"
#include "platform/system/directory_reading.h"
#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/system/progress.h"

namespace lumiver {

namespace {

class DirHandle {
public:
    // The identity is taken from the very descriptor that is read, so it
    // belongs to the names listed even when the path changes meanwhile.
    explicit DirHandle(const QString& directory) : path_(nativePath(directory)) {
        const int fd = path_.contains('\0')
                           ? -1
                           : ::open(path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int openErr = path_.contains('\0') ? EINVAL : errno;
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            id_ = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), true};
            dir_ = ::fdopendir(fd);
        }
        if (!dir_) {
            const int err = fd >= 0 ? errno : openErr;
            if (fd >= 0)
                ::close(fd);
            throw Error("Cannot open the folder '" + isolatedName(directory).toStdString() +
                            "': " + std::strerror(err),
                        err);
        }
    }
    ~DirHandle() { ::closedir(dir_); }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return dir_; }
    int fd() const { return ::dirfd(dir_); }
    void tell(FolderId* read) const {
        if (read)
            *read = id_;
    }

private:
    QByteArray path_;
    DIR* dir_ = nullptr;
    FolderId id_;
};

bool isDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Most names are ASCII, which decodes byte for byte, without a copy first.
QString decodeEntryName(const char* name, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return decodeName(QByteArray::fromRawData(name, length));
    }
    return QString::fromLatin1(name, length);
}

// Whether the entry is a folder, following a link; a dangling link is not.
bool entryIsDirectory(int dirFd, unsigned char type, const char* name) {
    if (type == DT_DIR)
        return true;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// One pass over a folder: its names, in one buffer, with their entry types. The folder is closed
// once read; a descriptor that only names it (it reads nothing) stays, so that a link or an entry
// of unknown type can still be asked, later, whether it is a folder.
class FolderPass : public FolderEntries {
public:
    FolderPass(const QString& directory, Progress* progress,
               const std::vector<QByteArray>* keepOnly)
        : directory_(directory), all_(!keepOnly) {
        if (keepOnly)
            kept_ = *keepOnly;
        const PatternSet keep(kept_);
        DirHandle dir(directory);
        ReadCount count(progress);
        dir.tell(&id_);
        while (const dirent* e = ::readdir(dir.get())) {
            count.entry();
            if (!isDot(e->d_name)) {
                const std::size_t length = std::strlen(e->d_name);
                // What may be a folder stays for the folder lists.
                const bool mayBeFolder =
                    e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN;
                if (!all_ && !mayBeFolder &&
                    (e->d_name[0] == '.' ||
                     !keep.matches(QByteArray::fromRawData(e->d_name, qsizetype(length)))))
                    continue;
                entries_.push_back(
                    {std::uint32_t(names_.size()), std::uint32_t(length), e->d_type, -1});
                typeless_ = typeless_ || unresolved(entries_.back());
                names_.append(e->d_name, length + 1);
            }
        }
        count.end();
        names_.shrink_to_fit();
        at_ = ::openat(dir.fd(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (at_ < 0) {
            // No way to come back to the folder: answer every question now.
            for (Entry& entry : entries_)
                entry.directory = entryIsDirectory(dir.fd(), entry.type, nameOf(entry)) ? 1 : 0;
        }
    }
    ~FolderPass() override {
        if (at_ >= 0)
            ::close(at_);
    }
    FolderPass(const FolderPass&) = delete;
    FolderPass& operator=(const FolderPass&) = delete;

    const QString& directory() const override { return directory_; }

    MatchingFiles files(const std::vector<QByteArray>& patterns) override {
        MatchingFiles out;
        out.folder = id_;
        const PatternSet set(patterns);
        for (Entry& entry : entries_) {
            const QByteArray name = QByteArray::fromRawData(nameOf(entry), qsizetype(entry.length));
            if (!hidden(entry) && set.matches(name) && !isDirectory(entry))
                out.names.push_back(decodeEntryName(name.constData(), name.size()));
        }
        sortCaseInsensitive(out.names);
        return out;
    }

    bool looksUp(const std::vector<QByteArray>& patterns) const override {
        if (!typeless_)
            return false;
        const PatternSet set(patterns);
        for (const Entry& entry : entries_) {
            if (unresolved(entry) && !hidden(entry) &&
                set.matches(QByteArray::fromRawData(nameOf(entry), qsizetype(entry.length))))
                return true;
        }
        return false;
    }

    Subfolders subfolders() override {
        Subfolders out;
        out.folder = id_;
        for (Entry& entry : entries_) {
            if (isDirectory(entry))
                out.names.push_back(decodeEntryName(nameOf(entry), qsizetype(entry.length)));
        }
        sortCaseInsensitive(out.names);
        return out;
    }

    bool keeps(const std::vector<QByteArray>& patterns) const override {
        return all_ || std::all_of(patterns.begin(), patterns.end(), [this](const QByteArray& p) {
                   return std::find(kept_.begin(), kept_.end(), p) != kept_.end();
               });
    }

    bool looksUpFolders() const override {
        return typeless_ && std::any_of(entries_.begin(), entries_.end(),
                                        [](const Entry& entry) { return unresolved(entry); });
    }

private:
    struct Entry {
        std::uint32_t offset, length;
        unsigned char type;
        signed char directory; // -1 not asked yet
    };

    // A link, or an entry whose type the file system did not give, not
    // asked about yet.
    static bool unresolved(const Entry& entry) {
        return entry.directory < 0 && (entry.type == DT_LNK || entry.type == DT_UNKNOWN);
    }

    // The file lists leave hidden names out; the folder lists show them.
    bool hidden(const Entry& entry) const { return nameOf(entry)[0] == '.'; }

    bool isDirectory(Entry& entry) {
        if (entry.directory < 0)
            entry.directory = entryIsDirectory(at_, entry.type, nameOf(entry)) ? 1 : 0;
        return entry.directory == 1;
    }

    const char* nameOf(const Entry& entry) const { return names_.data() + entry.offset; }

    QString directory_;
    // Whether every name was kept; else the patterns whose names were.
    bool all_;
    std::vector<QByteArray> kept_;
    FolderId id_;
    int at_ = -1;
    // Whether the reading gave any entry whose type is to be looked up (the
    // file systems met most often give every type).
    bool typeless_ = false;
    std::string names_;
    std::vector<Entry> entries_;
};
} // namespace

std::shared_ptr<FolderEntries> readFolderEntries(const QString& directory, Progress* progress,
                                                 const std::vector<QByteArray>* keepOnly) {
    return std::make_shared<FolderPass>(directory, progress, keepOnly);
}

QString workingFolderProblem(const QString& listed) {
    QByteArray buffer(4096, '\0');
    while (!::getcwd(buffer.data(), std::size_t(buffer.size()))) {
        const int err = errno;
        if (err == ERANGE && buffer.size() < (1 << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return QString("The folder the program was started in cannot be found: ") +
               std::strerror(err) + ". The lists show '/' instead.";
    }
    const QString folder = decodeName(QByteArray(buffer.constData()));
    if (!listed.isEmpty() && normalizeDirectory(folder) == listed)
        return QString();
    try {
        DirHandle probe(folder);
    } catch (const Error& e) {
        return "The folder the program was started in, '" + displayName(folder) +
               "', cannot be read: " + std::strerror(e.code()) + ".";
    }
    return QString();
}

} // namespace lumiver
