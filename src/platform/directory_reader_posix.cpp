#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory_reader.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/long_work.h"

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

std::function<void(std::int64_t)>& readHook() {
    static std::function<void(std::int64_t)> hook;
    return hook;
}

// Counts a read's entries for its progress and looks for the user's Cancel
// every so many entries, and once more after the last.
class ReadCount {
public:
    explicit ReadCount(Progress* progress) : progress_(progress) {}
    void entry() {
        if (++entries_ % kStep == 0)
            report();
    }
    void end() { report(); }

private:
    static constexpr std::int64_t kStep = 1024;
    void report() {
        if (readHook())
            readHook()(entries_);
        if (progress_) {
            progress_->setDone(entries_);
            progress_->stopIfCancelled();
        }
    }
    Progress* progress_;
    std::int64_t entries_ = 0;
};

bool isDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Whether the entry is a folder, following a link; a dangling link is not.
bool entryIsDirectory(int dirFd, const dirent* e) {
    if (e->d_type == DT_DIR)
        return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool matchesPattern(const QByteArray& name, const QByteArray& pattern) {
    // Iterative wildcard match with one backtrack point: linear for the
    // patterns met here.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<QByteArray> splitPatterns(const QString& pattern) {
    std::vector<QByteArray> out;
    for (const QString& part : pattern.split(';', Qt::SkipEmptyParts))
        out.push_back(encodeName(part.trimmed()));
    return out;
}

void sortCaseInsensitive(std::vector<QString>& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

std::vector<QString> readSubfolders(const QString& directory, FolderId* read, Progress* progress) {
    DirHandle dir(directory);
    dir.tell(read);
    std::vector<QString> out;
    ReadCount count(progress);
    while (const dirent* e = ::readdir(dir.get())) {
        count.entry();
        if (!isDot(e->d_name) && entryIsDirectory(dir.fd(), e))
            out.push_back(decodeName(QByteArray(e->d_name)));
    }
    count.end();
    sortCaseInsensitive(out);
    return out;
}

std::vector<QString> readFiles(const QString& directory, const std::vector<QByteArray>& patterns,
                               FolderId* read, Progress* progress) {
    DirHandle dir(directory);
    dir.tell(read);
    std::vector<QString> out;
    ReadCount count(progress);
    while (const dirent* e = ::readdir(dir.get())) {
        count.entry();
        if (e->d_name[0] == '.')
            continue;
        const QByteArray name =
            QByteArray::fromRawData(e->d_name, qsizetype(std::strlen(e->d_name)));
        const bool match = std::any_of(patterns.begin(), patterns.end(), [&](const QByteArray& p) {
            return matchesPattern(name, p);
        });
        if (match && !entryIsDirectory(dir.fd(), e))
            out.push_back(decodeName(QByteArray(e->d_name)));
    }
    count.end();
    sortCaseInsensitive(out);
    return out;
}

std::vector<QString> readSubfoldersShowingProgress(const QString& directory, FolderId* read,
                                                   ReadCancel cancel) {
    std::vector<QString> out;
    runLongWork({"Reading the folder " + isolatedName(directory), LongWork::Unit::Entries,
                 cancel == ReadCancel::Offered},
                [&](Progress& progress) { out = readSubfolders(directory, read, &progress); });
    return out;
}

std::vector<QString> readFilesShowingProgress(const QString& directory,
                                              const std::vector<QByteArray>& patterns,
                                              FolderId* read) {
    std::vector<QString> out;
    runLongWork({"Reading the folder " + isolatedName(directory), LongWork::Unit::Entries, false},
                [&](Progress& progress) { out = readFiles(directory, patterns, read, &progress); });
    return out;
}

void setFolderReadHook(std::function<void(std::int64_t)> hook) { readHook() = std::move(hook); }

bool isListableDirectory(const QString& path) {
    struct stat st {};
    const QByteArray native = nativePath(path);
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        throw Error("Cannot open the folder '" + isolatedName(path).toStdString() +
                        "': " + std::strerror(err),
                    err);
    }
    if (!S_ISDIR(st.st_mode))
        return false;
    DirHandle probe(path);
    return true;
}

QString workingFolderProblem() {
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
    try {
        DirHandle probe(folder);
    } catch (const Error& e) {
        return "The folder the program was started in, '" + displayName(folder) +
               "', cannot be read: " + std::strerror(e.code()) + ".";
    }
    return QString();
}

} // namespace lumiver
