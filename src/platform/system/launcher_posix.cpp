// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launcher.h"

#include "platform/system/child_processes.h"
#include "platform/system/error.h"
#include "platform/system/fd.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/launch_messages.h"
#include "platform/system/open_results.h"
#include "platform/system/start_spans.h"
#include "platform/system/volumes.h"
#include "platform/system/wine.h"
#include "platform/system/wine_failure.h"

#include <QByteArray>
#include <QList>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumiver::launcher {

namespace {

// ---------------------------------------------------------------------------
// Paths as bytes.

QByteArray absolute(const QByteArray& path) {
    if (path.startsWith('/'))
        return path;
    // The program never changes its folder, so the one read at start serves.
    return nativePath(currentDirectory()) + '/' + path;
}

bool isExecutableFile(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.constData(), X_OK) == 0;
}

// The absolute path of a program found on PATH, or empty. Empty PATH entries
// (which would mean the current folder) are skipped.
QByteArray findOnPath(const char* name) {
    QByteArray search;
    if (const char* env = ::getenv("PATH")) {
        search = env;
    } else {
        const std::size_t n = ::confstr(_CS_PATH, nullptr, 0);
        std::vector<char> buf(n + 1);
        ::confstr(_CS_PATH, buf.data(), buf.size());
        search = buf.data();
    }
    for (const QByteArray& dir : search.split(':')) {
        if (dir.isEmpty())
            continue;
        const QByteArray candidate = collapseSeparators(absolute(dir) + '/' + name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString quoted(const QByteArray& bytes) { return quotedName(decodeName(bytes)); }

[[noreturn]] void fail(const QString& sentence, int code = 0) {
    throw Error(sentence.toStdString(), code);
}

QString reasonFor(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

[[noreturn]] void failFolder(const QString& sentence, int code, FileFailure failure,
                             const QString& reason) {
    throw FileError(sentence.toStdString(), code, failure, FileSide::Source, reason.toStdString());
}

// Opens the folder an item is looked up in. With a known identity it must be
// the folder the lists read; everything after is done relative to the
// returned descriptor, so the path cannot be swapped between check and use.
// -1 (errno set) when it cannot be opened and no identity is known.
int openFolderOf(const QByteArray& folder, const FolderId& expected, const QString& failed) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (expected.known)
            failFolder(failed + ": " + reasonFor(err) + ".", err, FileFailure::FolderGone,
                       reasonFor(err));
        errno = err;
        return -1;
    }
    if (!expected.known)
        return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        failFolder(failed + ": " + reasonFor(err) + ".", err, FileFailure::FolderGone,
                   reasonFor(err));
    }
    if (FolderId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), true} != expected) {
        ::close(fd);
        failFolder(failed + ": the folder is not the one that was shown.", ESTALE,
                   FileFailure::FolderChanged, "the folder is not the one that was shown");
    }
    return fd;
}

bool equalsIgnoringCase(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

bool endsWithIgnoringCase(const QByteArray& name, const char* suffix) {
    const QByteArray s(suffix);
    return name.size() > s.size() && equalsIgnoringCase(name.right(s.size()), s);
}

bool isMail(const QByteArray& item) { return isMailAddress(decodeName(item)); }

bool isWeb(const QByteArray& item) { return isWebAddress(decodeName(item)); }

// ---------------------------------------------------------------------------
// The desktop's opener, and what it reports.

// The kind of program the desktop needs for an item, as the user would name it.
QString programNeededFor(const QByteArray& item, bool isFile) {
    if (!isFile)
        return launcher::programNeededFor(decodeName(item), false, false);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(decodeName(item));
    const QStringList kinds = QStringList{type.name()} + type.allAncestors();
    const bool music = std::any_of(kinds.begin(), kinds.end(),
                                   [](const QString& k) { return k.startsWith(u"audio/"); });
    return launcher::programNeededFor(decodeName(item), true, music);
}

QString nothingSetUp(const QByteArray& item, bool isFile) {
    return launcher::nothingSetUp(decodeName(item), programNeededFor(item, isFile));
}

QString noOpener(const QByteArray& item, bool isFile) {
    return launcher::nothingSetUp(decodeName(item), programNeededFor(item, isFile),
                                  " (its opener, xdg-open, is not installed)");
}

// Starts a program the user waits for: the pointer says it is starting until
// its window comes or it ends, and `told` hears how it ended.
pid_t startAwaited(SpawnRequest request, std::function<void(const Ending&)> told) {
    request.onEnd = [told = std::move(told)](const Ending& e) {
        notices().ended(e.pid);
        told(e);
    };
    const pid_t pid = spawn(request);
    if (pid != 0)
        notices().starting(pid);
    return pid;
}

// Starts the opener on a file or an address. Its exit status 3 (no program
// for the item) or 4 (the action failed) is told when it comes, within the
// first minute; later it was the player's own program that ended so.
pid_t startOpener(const QByteArray& opener, const QByteArray& item, bool isFile) {
    SpawnRequest request;
    request.program = opener;
    request.argv = {opener, item};
    return startAwaited(request, [item, isFile](const Ending& e) {
        const bool noProgram =
            WIFEXITED(e.status) && (WEXITSTATUS(e.status) == 3 || WEXITSTATUS(e.status) == 4);
        if (noProgram && e.afterMs <= startSpans().toldMs)
            notices().tell(nothingSetUp(item, isFile));
    });
}

long openAddress(const QByteArray& item) {
    const QByteArray opener = findOnPath("xdg-open");
    if (opener.isEmpty())
        fail(noOpener(item, false));
    const pid_t pid = startOpener(opener, item, false);
    if (pid == 0) {
        const int err = errno;
        fail("Cannot open " + quoted(item) + ": " + QString::fromLocal8Bit(std::strerror(err)) +
                 ".",
             err);
    }
    return long(pid);
}

// ---------------------------------------------------------------------------
// The program a level launch names: item = folder + "/" + name.

enum class Kind { Native, Windows, Batch };

Kind kindOf(const QByteArray& entryName) {
    if (endsWithIgnoringCase(entryName, ".exe") || endsWithIgnoringCase(entryName, ".com"))
        return Kind::Windows;
    if (endsWithIgnoringCase(entryName, ".bat") || endsWithIgnoringCase(entryName, ".cmd"))
        return Kind::Batch;
    return Kind::Native;
}

// Entries of folder that the name may mean, best first: the exact name, then
// the name in another case, then with a Windows extension in the order below
// (an exact-case stem first within each).
QList<QByteArray> matchingEntries(int folderFd, const QByteArray& name) {
    static const char* const kExtensions[] = {".exe", ".com", ".bat", ".cmd"};
    struct Match {
        int rank;
        QByteArray entry;
    };
    std::vector<Match> matches;
    // A descriptor of its own for the same folder: reading moves its offset.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return {};
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (entry == name) {
            matches.push_back({0, entry});
            continue;
        }
        if (equalsIgnoringCase(entry, name)) {
            matches.push_back({1, entry});
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            const QByteArray ext(kExtensions[k]);
            if (entry.size() == name.size() + ext.size() &&
                equalsIgnoringCase(entry.right(ext.size()), ext) &&
                equalsIgnoringCase(entry.left(name.size()), name)) {
                const bool exactStem = entry.left(name.size()) == name;
                matches.push_back({2 + 2 * k + (exactStem ? 0 : 1), entry});
                break;
            }
        }
    }
    ::closedir(dir);
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.entry < b.entry;
    });
    QList<QByteArray> out;
    for (const Match& m : matches)
        out.append(m.entry);
    return out;
}

struct Plan {
    SpawnRequest request;
    QByteArray started;                      // the program file's full path, for messages
    std::function<void(const Ending&)> told; // how its end is told
};

const char kAddI386[] = "'dpkg --add-architecture i386'";

// Why a Windows program cannot run here, or nothing.
std::optional<QString> windowsProgramProblem(const QByteArray& path, bool is32, bool haveWine) {
    if (!haveWine && is32)
        return "Cannot start " + quoted(path) +
               ": it is a 32-bit Windows program, and wine is not installed. Install the Debian "
               "packages 'wine' and 'wine32:i386' (the latter after " +
               kAddI386 + ").";
    if (!haveWine)
        return "Cannot start " + quoted(path) +
               ": it is a Windows program, and wine is not installed. Install the Debian "
               "package 'wine'.";
    if (is32 && wine32BitLoaderMissing())
        return "Cannot start " + quoted(path) +
               ": it is a 32-bit Windows program, and wine's 32-bit part is not installed. "
               "Install the Debian package 'wine32:i386' (after " +
               kAddI386 + ").";
    return std::nullopt;
}

// The Wine prefix a Windows program outside any prefix runs in: the
// environment's, else wine's default.
QByteArray inheritedWinePrefix() {
    if (const QByteArray set = qgetenv("WINEPREFIX"); !set.isEmpty())
        return set;
    return qgetenv("HOME") + "/.wine";
}

// A started program, or wine, that gives up in its first minute is told: in
// its first seconds with the last of what it wrote on its error output, later
// with the last of what it wrote in its first seconds. For wine's own known
// failures the message says what to do. After that minute an end is the
// player's own doing.
std::function<void(const Ending&)> failureTold(const QByteArray& path, bool throughWine,
                                               const QByteArray& prefix) {
    return [path, throughWine, prefix](const Ending& e) {
        const StartSpans& spans = startSpans();
        if (e.afterMs > spans.toldMs || (WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0))
            return;
        const QString how = WIFEXITED(e.status)
                                ? "exit status " + QString::number(WEXITSTATUS(e.status))
                                : "signal " + QString::number(WTERMSIG(e.status)) + " (" +
                                      QString::fromLocal8Bit(::strsignal(WTERMSIG(e.status))) + ")";
        const QString advice =
            throughWine ? wineFailureAdvice(e.status, e.firstWords, prefix) : QString();
        const QString text =
            endedEarly(decodeName(path), throughWine, how, e.afterMs, advice, e.firstWords);
        notices().tell(text);
    };
}

// The entry of the open folder that name means, ready to start with
// argument in that folder: the program runs as "./entry" from the folder's
// descriptor, so what starts is what was looked at. `folder` is its path,
// for messages and the Wine prefix.
Plan planFor(int folderFd, const QByteArray& folder, const QByteArray& name,
             const QByteArray& argument) {
    std::optional<QString> problem;
    auto note = [&](const QString& why) {
        if (!problem)
            problem = why;
    };
    const QByteArray workdir = collapseSeparators(folder);
    for (const QByteArray& entry : matchingEntries(folderFd, name)) {
        const QByteArray path = collapseSeparators(folder + '/' + entry);
        const QByteArray here = "./" + entry;
        struct stat st {};
        if (::fstatat(folderFd, entry.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        Plan plan;
        plan.started = path;
        plan.request.workdir = workdir;
        plan.request.workdirFd = folderFd;
        plan.request.watchErrorOutput = true;
        switch (kindOf(entry)) {
        case Kind::Native:
            if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
                note("Cannot start " + quoted(path) + ": the file is not marked as a program.");
                continue;
            }
            plan.request.program = here;
            plan.request.argv = {here};
            plan.told = failureTold(path, false, {});
            break;
        case Kind::Windows: {
            const QByteArray wine = findOnPath("wine");
            const bool is32 = isWindows32BitProgramIn(folderFd, entry);
            if (const std::optional<QString> why =
                    windowsProgramProblem(path, is32, !wine.isEmpty())) {
                note(*why);
                continue;
            }
            plan.request.program = wine;
            plan.request.argv = {wine, here};
            // A game installed inside a Wine prefix runs in that prefix.
            const QByteArray prefix = winePrefixOf(workdir);
            if (!prefix.isEmpty())
                plan.request.environment.push_back({"WINEPREFIX", prefix});
            plan.told = failureTold(path, true, prefix.isEmpty() ? inheritedWinePrefix() : prefix);
            break;
        }
        case Kind::Batch:
            // Its command interpreter would read a level name as commands, and
            // without one it would still run under a command interpreter we
            // cannot vouch for; batch files are not started.
            note("Cannot start " + quoted(path) + ": batch files are not started.");
            continue;
        }
        if (!argument.isEmpty())
            plan.request.argv.append(argument);
        return plan;
    }
    fail(problem.value_or("Cannot start " + quoted(collapseSeparators(folder + '/' + name)) +
                          ": no such program."));
}

} // namespace

struct Prepared {
    enum class Kind { Address, Program, Document } kind = Kind::Address;
    QByteArray item; // the address, or the document's path
    Fd folder;       // a program's folder: its working folder
    Plan plan;       // a program's start
    // A document: 0 when it was found, else what the old call returns.
    std::intptr_t notFound = 0;
};

namespace {

// A line taken apart: the item and the rest, checked.
struct LineParts {
    QByteArray item, rest;
};

LineParts partsOf(const StartLine& line) {
    const std::optional<StartLine::Parts> parts = line.parts();
    if (!parts)
        fail("Cannot start: the start command names nothing.");
    LineParts out{encodeName(parts->item), encodeName(parts->rest)};
    if (out.item.contains('\0') || out.rest.contains('\0'))
        fail("Cannot start " + quoted(out.item) + ": the line holds a NUL character.");
    return out;
}

// The item ends where the handler joined it: its last separator parts the
// folder from the program's name, whatever blanks either holds. Empty for
// a bare name, which names no folder (we search no PATH for it).
QByteArray folderOfItem(const QByteArray& item) {
    const qsizetype slash = item.lastIndexOf('/');
    if (slash < 0 || slash == item.size() - 1)
        return {};
    return absolute(slash == 0 ? QByteArray("/") : item.left(slash));
}

// The document's path as the opener gets it.
QByteArray documentPath(const char* file, const char* directory) {
    QByteArray path(file);
    if (!path.startsWith('/') && directory && *directory)
        path = QByteArray(directory) + '/' + path;
    path = collapseSeparators(path);
    // A name beginning with a dash must not read as an option of the opener.
    if (path.startsWith('-'))
        path.prepend("./");
    return path;
}

QByteArray folderOfDocument(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : path.left(slash));
}

} // namespace

QString lookUpFolder(const StartLine& line) {
    const std::optional<StartLine::Parts> parts = line.parts();
    if (!parts)
        return {};
    const QByteArray item = encodeName(parts->item);
    if (isWeb(item) || isMail(item))
        return {};
    return decodeName(folderOfItem(item));
}

std::shared_ptr<Prepared> prepareLaunch(const StartLine& line, const FolderId& folderId) {
    const LineParts line_ = partsOf(line);
    auto prepared = std::make_shared<Prepared>();
    prepared->item = line_.item;
    if (isWeb(line_.item) || isMail(line_.item)) {
        // The opener takes one address; anything more would be a second one.
        if (!line_.rest.isEmpty())
            fail("Cannot open " + quoted(line_.item) + ": an address takes nothing after it.");
        return prepared;
    }
    const QByteArray folder = folderOfItem(line_.item);
    if (folder.isEmpty())
        fail("Cannot start " + quoted(line_.item) + ": no such program.");
    prepared->folder = Fd(openFolderOf(folder, folderId, "Cannot start " + quoted(line_.item)));
    if (!prepared->folder.valid())
        fail("Cannot start " + quoted(line_.item) + ": no such program.");
    prepared->kind = Prepared::Kind::Program;
    prepared->plan = planFor(prepared->folder.get(), folder,
                             line_.item.mid(line_.item.lastIndexOf('/') + 1), line_.rest);
    return prepared;
}

long startPrepared(Prepared& prepared) {
    if (prepared.kind == Prepared::Kind::Address)
        return openAddress(prepared.item);
    const pid_t pid = startAwaited(prepared.plan.request, prepared.plan.told);
    if (pid == 0) {
        const int err = errno;
        fail("Cannot start " + quoted(prepared.plan.started) + ": " +
                 QString::fromLocal8Bit(std::strerror(err)) + ".",
             err);
    }
    return long(pid);
}

QString documentFolder(const char* file, const char* directory) {
    if (!file || !*file)
        return {};
    return decodeName(folderOfDocument(documentPath(file, directory)));
}

// The file is looked up in its folder as the lists read it. The opener is
// handed the path and opens the file itself, after this check.
std::shared_ptr<Prepared> prepareOpen(const char* operation, const char* file,
                                      const char* directory, const FolderId& folderId) {
    auto prepared = std::make_shared<Prepared>();
    prepared->kind = Prepared::Kind::Document;
    prepared->notFound = refusedBeforeLookUp(operation, file);
    if (prepared->notFound != 0)
        return prepared;
    const QByteArray path = documentPath(file, directory);
    prepared->item = path;
    const qsizetype slash = path.lastIndexOf('/');
    const Fd folderFd(
        openFolderOf(folderOfDocument(path), folderId, "Cannot open " + quoted(path)));
    struct stat st {};
    if (folderFd.get() < 0 ||
        ::fstatat(folderFd.get(), path.mid(slash + 1).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        prepared->notFound = kFileNotFound;
    return prepared;
}

std::intptr_t startOpen(Prepared& prepared) {
    if (prepared.notFound != 0)
        return prepared.notFound;
    const QByteArray opener = findOnPath("xdg-open");
    if (opener.isEmpty()) {
        notices().tell(noOpener(prepared.item, true));
        return kNoAssociation;
    }
    if (startOpener(opener, prepared.item, true) == 0)
        return kNoAssociation;
    return kStarted;
}

} // namespace lumiver::launcher
