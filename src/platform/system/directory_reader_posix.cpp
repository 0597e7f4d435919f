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
        if (progress_) {
            progress_->setDone(entries_);
            progress_->stopIfCancelled();
        }
    }
    Progress* progress_;
    std::int64_t entries_ = 0;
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

namespace {

// The order of QString::compare(a, b, Qt::CaseInsensitive), ties broken by
// the code units, so that names differing only by case keep one order.
bool comparesBefore(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Appends the name's sort key: each code unit case folded as that comparison
// folds it (a pair of surrogates as the folded code point's pair). Compared
// unit by unit, the keys order names as the comparison does. False when the
// name holds a high surrogate with no low one after it (never from a
// decoded file name), where the two orders could part.
bool appendFoldedKey(const QString& name, std::u16string& keys) {
    const char16_t* u = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            keys.push_back(c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c);
        } else if (!QChar::isHighSurrogate(c)) {
            keys.push_back(char16_t(QChar::toCaseFolded(char32_t(c))));
        } else {
            if (i + 1 == n || !QChar::isLowSurrogate(u[i + 1]))
                return false;
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, u[i + 1]));
            if (QChar::highSurrogate(folded) != c)
                return false;
            keys.push_back(c);
            keys.push_back(QChar::lowSurrogate(folded));
            ++i;
        }
    }
    return true;
}

} // namespace

void sortCaseInsensitive(std::vector<QString>& names) {
    // The keys are folded once per name, into one buffer: folding inside
    // every comparison was most of the cost of a large folder. Each key's
    // first four units also stand in one number, which settles most
    // comparisons without a look at the buffer (a shorter key is padded with
    // zeros, which no name holds, and so still comes first).
    struct Keyed {
        std::uint64_t head;
        std::uint32_t offset, length, index;
    };
    std::u16string keys;
    std::vector<Keyed> order;
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t offset = keys.size();
        if (!appendFoldedKey(names[i], keys)) {
            std::sort(names.begin(), names.end(), comparesBefore);
            return;
        }
        const std::size_t length = keys.size() - offset;
        std::uint64_t head = 0;
        for (std::size_t k = 0; k < 4; ++k)
            head = head << 16 | (k < length ? keys[offset + k] : 0);
        order.push_back({head, std::uint32_t(offset), std::uint32_t(length), std::uint32_t(i)});
    }
    const char16_t* base = keys.data();
    std::sort(order.begin(), order.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::u16string_view x(base + a.offset, a.length), y(base + b.offset, b.length);
        const int c = x.compare(y);
        return c != 0 ? c < 0 : names[a.index] < names[b.index];
    });
    std::vector<QString> sorted;
    sorted.reserve(names.size());
    for (const Keyed& k : order)
        sorted.push_back(std::move(names[k.index]));
    names = std::move(sorted);
}

namespace {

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

// What the SharedFolderReading scopes alive now keep; the interface
// thread's alone.
struct Sharing {
    SharedFolderReading* current = nullptr;
    std::vector<std::shared_ptr<FolderEntries>> readings;
    std::vector<QString> unanswered;
};

Sharing& sharing() {
    static Sharing s;
    return s;
}

} // namespace

std::shared_ptr<FolderEntries> readFolderEntries(const QString& directory, Progress* progress,
                                                 const std::vector<QByteArray>* keepOnly) {
    return std::make_shared<FolderPass>(directory, progress, keepOnly);
}

SharedFolderReading::SharedFolderReading() : outer_(sharing().current) { sharing().current = this; }

SharedFolderReading::~SharedFolderReading() {
    Sharing& s = sharing();
    s.current = outer_;
    if (!outer_) {
        s.readings.clear();
        s.unanswered.clear();
    }
}

std::shared_ptr<FolderEntries> SharedFolderReading::find(const QString& directory) {
    const Sharing& s = sharing();
    if (!s.current)
        return nullptr;
    for (const std::shared_ptr<FolderEntries>& reading : s.readings) {
        if (reading->directory() == directory)
            return reading;
    }
    return nullptr;
}

void SharedFolderReading::keep(std::shared_ptr<FolderEntries> entries) {
    Sharing& s = sharing();
    if (!s.current)
        return;
    for (std::shared_ptr<FolderEntries>& reading : s.readings) {
        if (reading->directory() == entries->directory()) {
            reading = std::move(entries);
            return;
        }
    }
    s.readings.push_back(std::move(entries));
}

void SharedFolderReading::markUnanswered(const QString& directory) {
    if (sharing().current)
        sharing().unanswered.push_back(directory);
}

bool SharedFolderReading::unanswered(const QString& directory) {
    const Sharing& s = sharing();
    return s.current &&
           std::find(s.unanswered.begin(), s.unanswered.end(), directory) != s.unanswered.end();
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
