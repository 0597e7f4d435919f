// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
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
    explicit ReadCount(Progress* progress = nullptr) : progress_(progress) {}
    // A read begun in place reports from here on to its long work.
    void follow(Progress* progress) { progress_ = progress; }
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
bool entryIsDirectory(int dirFd, unsigned char type, const char* name) {
    if (type == DT_DIR)
        return true;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// A read on the calling thread goes on for at most this long before the rest
// of it is handed to long work: a folder of ten thousand entries costs no
// thread hand-off, and a longer read still leaves the window painting. The
// time spent here counts towards the moment long work waits before it runs
// any event and towards its dialog's delay, so the window cannot tell the
// two apart.
std::chrono::nanoseconds inPlaceTime = std::chrono::milliseconds(10);
constexpr int kClockEvery = 256;

// Runs the read loop `step` (one entry a call, false at the end) here for a
// moment and then `finish`; a read still going on by then is continued, on
// the same open folder, as long work, `finish` too. `count` reports to that
// work's progress from then on. A test's read hook waits for the test: its
// read is long work from the start, where the hook can wait.
template <class Step, class Finish>
void readInPlaceThenAsLongWork(const QString& directory, bool cancellable, ReadCount& count,
                               Step step, Finish finish) {
    const auto begun = std::chrono::steady_clock::now();
    if (!readHook()) {
        const auto deadline = begun + inPlaceTime;
        for (int n = 1;; ++n) {
            if (!step()) {
                finish();
                return;
            }
            if (n % kClockEvery == 0 && std::chrono::steady_clock::now() >= deadline)
                break;
        }
    }
    runLongWork({"Reading the folder " + isolatedName(directory), LongWork::Unit::Entries,
                 cancellable, begun},
                [&](Progress& progress) {
                    count.follow(&progress);
                    while (step()) {
                    }
                    finish();
                });
}

// The rest of the folder's subfolders, one entry a step.
class SubfolderRead {
public:
    SubfolderRead(const QString& directory, FolderId* read, Progress* progress)
        : dir_(directory), count_(progress) {
        dir_.tell(read);
    }
    bool step() {
        const dirent* e = ::readdir(dir_.get());
        if (!e)
            return false;
        count_.entry();
        if (!isDot(e->d_name) && entryIsDirectory(dir_.fd(), e->d_type, e->d_name))
            out_.push_back(decodeName(QByteArray(e->d_name)));
        return true;
    }
    std::vector<QString> finish() {
        count_.end();
        sortCaseInsensitive(out_);
        return std::move(out_);
    }
    ReadCount& count() { return count_; }

private:
    DirHandle dir_;
    ReadCount count_;
    std::vector<QString> out_;
};

} // namespace

namespace {

// "*.j2l", the common pattern: a star, then no wildcard.
bool isSuffixPattern(const QByteArray& pattern) {
    return !pattern.isEmpty() && pattern[0] == '*' && pattern.indexOf('*', 1) < 0 &&
           pattern.indexOf('?') < 0;
}

// Whether the name ends in the suffix, ASCII case folded.
bool endsWithFolded(const char* name, qsizetype length, const char* suffix, qsizetype n) {
    if (length < n)
        return false;
    const char* tail = name + (length - n);
    for (qsizetype i = 0; i < n; ++i) {
        if (asciiLower(tail[i]) != asciiLower(suffix[i]))
            return false;
    }
    return true;
}

// Whether the name ends in what follows the star of a suffix pattern.
bool endsWithRestOf(const QByteArray& name, const QByteArray& pattern) {
    return endsWithFolded(name.constData(), name.size(), pattern.constData() + 1,
                          pattern.size() - 1);
}

// Patterns looked at once for a run over many names.
class PatternSet {
public:
    explicit PatternSet(const std::vector<QByteArray>& patterns) : patterns_(patterns) {
        for (const QByteArray& p : patterns)
            suffix_.push_back(isSuffixPattern(p));
    }
    bool matches(const QByteArray& name) const {
        for (std::size_t i = 0; i < patterns_.size(); ++i) {
            const QByteArray& p = patterns_[i];
            if (suffix_[i] ? endsWithRestOf(name, p) : matchesPattern(name, p))
                return true;
        }
        return false;
    }

private:
    const std::vector<QByteArray>& patterns_;
    std::vector<bool> suffix_;
};

} // namespace

bool matchesPattern(const QByteArray& name, const QByteArray& pattern) {
    // The common pattern: the name matches when it ends in the rest,
    // compared from the end without backtracking.
    if (isSuffixPattern(pattern))
        return endsWithRestOf(name, pattern);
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
    SubfolderRead reading(directory, read, progress);
    while (reading.step()) {
    }
    return reading.finish();
}

namespace {

// One pass over a folder: the names that are not hidden, in one buffer, with
// their entry types. The folder is closed once read; a descriptor that only
// names it (it reads nothing) stays, so that a link or an entry of unknown
// type can still be asked, later, whether it is a folder.
class FolderPass {
public:
    // Opens the folder; step() reads it, finish() ends the read.
    FolderPass(const QString& directory, Progress* progress)
        : directory_(directory), dir_(std::make_unique<DirHandle>(directory)), count_(progress) {
        dir_->tell(&id_);
    }
    bool step() {
        const dirent* e = ::readdir(dir_->get());
        if (!e)
            return false;
        count_.entry();
        if (e->d_name[0] != '.') {
            const std::size_t length = std::strlen(e->d_name);
            entries_.push_back(
                {std::uint32_t(names_.size()), std::uint32_t(length), e->d_type, -1});
            names_.append(e->d_name, length + 1);
        }
        return true;
    }
    void finish() {
        count_.end();
        names_.shrink_to_fit();
        at_ = ::openat(dir_->fd(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (at_ < 0) {
            // No way to come back to the folder: answer every question now.
            for (Entry& entry : entries_)
                entry.directory = entryIsDirectory(dir_->fd(), entry.type, nameOf(entry)) ? 1 : 0;
        }
        dir_.reset();
    }
    ReadCount& count() { return count_; }

    ~FolderPass() {
        if (at_ >= 0)
            ::close(at_);
    }
    FolderPass(const FolderPass&) = delete;
    FolderPass& operator=(const FolderPass&) = delete;

    const QString& directory() const { return directory_; }
    // The identity of the folder the names came from.
    const FolderId& id() const { return id_; }

    // The entries' names matching one of the patterns that are not folders,
    // sorted.
    std::vector<QString> files(const std::vector<QByteArray>& patterns) {
        std::vector<QString> out;
        const PatternSet set(patterns);
        for (Entry& entry : entries_) {
            const QByteArray name = QByteArray::fromRawData(nameOf(entry), qsizetype(entry.length));
            if (set.matches(name) && !isDirectory(entry))
                out.push_back(decodeName(QByteArray(name.constData(), name.size())));
        }
        sortCaseInsensitive(out);
        return out;
    }

private:
    struct Entry {
        std::uint32_t offset, length;
        unsigned char type;
        signed char directory; // -1 not asked yet
    };

    bool isDirectory(Entry& entry) {
        if (entry.directory < 0) {
            entry.directory = entryIsDirectory(at_, entry.type, nameOf(entry)) ? 1 : 0;
        }
        return entry.directory == 1;
    }

    const char* nameOf(const Entry& entry) const { return names_.data() + entry.offset; }

    QString directory_;
    std::unique_ptr<DirHandle> dir_; // open while the folder is read
    ReadCount count_;
    FolderId id_;
    int at_ = -1;
    std::string names_;
    std::vector<Entry> entries_;
};

// The passes kept by the SharedFolderReading scopes alive now.
SharedFolderReading* currentSharing = nullptr;
std::vector<std::unique_ptr<FolderPass>>& sharedPasses() {
    static std::vector<std::unique_ptr<FolderPass>> passes;
    return passes;
}

// The pass of a folder kept by the scope, or null.
FolderPass* sharedPass(const QString& directory) {
    if (!currentSharing)
        return nullptr;
    for (const std::unique_ptr<FolderPass>& pass : sharedPasses()) {
        if (pass->directory() == directory)
            return pass.get();
    }
    return nullptr;
}

} // namespace

SharedFolderReading::SharedFolderReading() : outer_(currentSharing) { currentSharing = this; }

SharedFolderReading::~SharedFolderReading() {
    currentSharing = outer_;
    if (!outer_)
        sharedPasses().clear();
}

std::vector<QString> readFiles(const QString& directory, const std::vector<QByteArray>& patterns,
                               FolderId* read, Progress* progress) {
    auto take = [&](FolderPass& pass) {
        if (read)
            *read = pass.id();
        return pass.files(patterns);
    };
    auto readWhole = [&](FolderPass& pass) -> FolderPass& {
        while (pass.step()) {
        }
        pass.finish();
        return pass;
    };
    if (!currentSharing) {
        FolderPass own(directory, progress);
        return take(readWhole(own));
    }
    if (FolderPass* pass = sharedPass(directory))
        return take(*pass);
    auto pass = std::make_unique<FolderPass>(directory, progress);
    readWhole(*pass);
    sharedPasses().push_back(std::move(pass));
    return take(*sharedPasses().back());
}

std::vector<QString> readSubfoldersShowingProgress(const QString& directory, FolderId* read,
                                                   ReadCancel cancel) {
    SubfolderRead reading(directory, read, nullptr);
    std::vector<QString> out;
    readInPlaceThenAsLongWork(
        directory, cancel == ReadCancel::Offered, reading.count(), [&] { return reading.step(); },
        [&] { out = reading.finish(); });
    return out;
}

std::vector<QString> readFilesShowingProgress(const QString& directory,
                                              const std::vector<QByteArray>& patterns,
                                              FolderId* read) {
    // A folder already read in this scope needs no reading, and no thread.
    if (sharedPass(directory))
        return readFiles(directory, patterns, read);
    auto pass = std::make_unique<FolderPass>(directory, nullptr);
    std::vector<QString> out;
    readInPlaceThenAsLongWork(
        directory, false, pass->count(), [&] { return pass->step(); },
        [&] {
            pass->finish();
            if (read)
                *read = pass->id();
            out = pass->files(patterns);
        });
    // Kept for the other lists of the same step, as readFiles keeps it.
    if (currentSharing)
        sharedPasses().push_back(std::move(pass));
    return out;
}

void setFolderReadHook(std::function<void(std::int64_t)> hook) { readHook() = std::move(hook); }

void setFolderReadInPlaceTime(std::chrono::nanoseconds time) { inPlaceTime = time; }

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
