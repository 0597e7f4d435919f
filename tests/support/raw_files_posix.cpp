// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/raw_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver::test {

namespace {

// Writes all of `content` to an open descriptor; empty when it worked.
std::string writeAll(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        // One write may take only part of the bytes; the next goes on from `done`.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // Zero counts as a failure too, or the loop would never end.
        if (n <= 0)
            return std::string("cannot write: ") + std::strerror(errno);
        done += std::size_t(n);
    }
    return {};
}

} // namespace

std::optional<std::string> fileBytes(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, std::size_t(n));
    ::close(fd);
    // The loop ends on 0 at the end of the file and on -1 for an error. What was read before an
    // error is dropped, so a partial content is never taken for the whole; a folder can be opened
    // but fails at the read.
    if (n < 0)
        return std::nullopt;
    return out;
}

FileBytes readBytes(const QByteArray& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file is read as that file.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const std::optional<std::string> bytes = fileBytes(path);
    if (!bytes)
        return {};
    return {true, QByteArray::fromStdString(*bytes)};
}

std::string writeFileBytes(const QByteArray& path, std::string_view content, mode_t mode,
                           bool mustBeNew) {
    // With O_EXCL the open fails on an existing name, even a link that leads nowhere; otherwise
    // O_TRUNC empties the old content first.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.constData(), flags, mode);
    if (fd < 0)
        return std::string("cannot create: ") + std::strerror(errno);
    std::string why = writeAll(fd, content);
    // open() applies the mode only to a new file and takes the umask off it: 0666 under 022 gives
    // 0644. Setting it on the descriptor gives the exact mode, for a file that was there before as
    // well.
    if (why.empty() && ::fchmod(fd, mode) != 0)
        why = std::string("cannot set the mode: ") + std::strerror(errno);
    // Closed whether or not the write worked; a failed close is told only when there is no earlier
    // reason to keep.
    if (::close(fd) != 0 && why.empty())
        why = std::string("cannot close: ") + std::strerror(errno);
    return why;
}

std::string appendFileBytes(const QByteArray& path, std::string_view content) {
    // Without O_CREAT a missing file is an error and not made; O_APPEND puts each write at the
    // end.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open: ") + std::strerror(errno);
    std::string why = writeAll(fd, content);
    if (::close(fd) != 0 && why.empty())
        why = std::string("cannot close: ") + std::strerror(errno);
    return why;
}

bool makeFolder(const QByteArray& path) { return ::mkdir(path.constData(), 0755) == 0; }

bool entryExists(const QByteArray& path) {
    struct stat st {};
    // A link whose target is gone still counts as an entry.
    return ::lstat(path.constData(), &st) == 0;
}

// unlink takes no folder: for one this is false and the folder stays.
bool removeEntry(const QByteArray& path) { return ::unlink(path.constData()) == 0; }

bool renameEntry(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData()) == 0;
}

std::string makeLink(const QByteArray& target, const QByteArray& path) {
    // The target is stored as it is given and need not exist.
    if (::symlink(target.constData(), path.constData()) == 0)
        return {};
    return std::string("cannot link: ") + std::strerror(errno);
}

bool changeWorkingFolder(const QByteArray& path) { return ::chdir(path.constData()) == 0; }

QByteArray workingFolder() {
    QByteArray buf(4096, '\0');
    // getcwd fails when the path and its NUL do not fit the buffer, which gives an empty result.
    // The copy ends at the first NUL, leaving off the unused rest.
    return ::getcwd(buf.data(), size_t(buf.size())) ? QByteArray(buf.constData()) : QByteArray();
}

qint64 modifiedNs(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return -1;
    // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
}

std::set<std::string> allEntries(const QByteArray& folder) {
    std::set<std::string> out;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // readdir lists the folder itself and its parent too; left in, they would make an empty
        // folder look filled.
        if (name != "." && name != "..")
            out.insert(name);
    }
    ::closedir(dir);
    return out;
}

bool underWine() { return false; }

} // namespace lumiver::test
