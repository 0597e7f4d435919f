// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launcher.h"

#include "platform/system/child_processes_windows.h"
#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/launch_messages.h"
#include "platform/system/open_results.h"
#include "platform/system/start_spans.h"
#include "platform/system/thread_start.h"
#include "platform/system/volumes.h"
#include "platform/system/win32.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <objbase.h>
#include <shellapi.h>

namespace lumiver::launcher {

namespace {

[[noreturn]] void fail(const QString& sentence, int code = 0) {
    throw Error(sentence.toStdString(), code);
}

QString reasonFor(DWORD error) { return QString::fromStdString(reasonOf(error)); }

[[noreturn]] void failFolder(const QString& sentence, int code, FileFailure failure,
                             const QString& reason) {
    throw FileError(sentence.toStdString(), code, failure, FileSide::Source, reason.toStdString());
}

// Text handed to the system as it is, unit for unit.
std::wstring wideText(const QString& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.utf16()), std::size_t(text.size()));
}

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

bool isAbsolute(const QString& path) {
    const bool drive = path.size() >= 3 && path[1] == u':' && isSeparator(path[2]);
    return drive || (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

// The path as messages and the started program see it: "\" separators, runs
// of them collapsed but for a network path's leading pair; relative to the
// folder the program was started in (it never changes its folder).
QString shownPath(QString path) {
    path.replace(u'/', u'\\');
    if (!isAbsolute(path))
        path = currentDirectory() + u'\\' + path;
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'\\' && !out.isEmpty() && out.back() == u'\\' && i != 1)
            continue;
        out += path[i];
    }
    return out;
}

QString joined(const QString& folder, const QString& name) {
    return shownPath(folder + u'\\' + name);
}

// The folder an item or a document's path names, before its last separator
// ("c:\" for "c:\x"); empty for a bare name.
QString folderOf(const QString& path) {
    qsizetype at = path.size() - 1;
    while (at >= 0 && !isSeparator(path[at]))
        --at;
    if (at < 0)
        return {};
    const QString folder = path.left(at + 1);
    // A drive's root keeps its separator.
    if (folder.size() == 3 && folder[1] == u':')
        return shownPath(folder);
    return shownPath(path.left(at));
}

QString lastName(const QString& path) {
    qsizetype at = path.size() - 1;
    while (at >= 0 && !isSeparator(path[at]))
        --at;
    return path.mid(at + 1);
}

bool endsWithIgnoringCase(const QString& name, const char* suffix) {
    const qsizetype n = qsizetype(std::char_traits<char>::length(suffix));
    if (name.size() <= n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name.at(name.size() - n + i).unicode();
        if (u >= 0x80 || asciiLower(char(u)) != asciiLower(suffix[i]))
            return false;
    }
    return true;
}

// Holds the folder an item is looked up in, without letting it be renamed
// or removed until the start is done. With a known identity it must be the
// folder the lists read. An invalid handle (`error` set) when it cannot be
// held and no identity is known.
Handle holdFolderOf(const QString& folder, const FolderId& expected, const QString& failed,
                    DWORD& error) {
    const NoDiskBoxes quiet;
    HeldFolder held = holdFolder(widePath(folder));
    error = held.error;
    if (held.error != 0) {
        if (expected.known)
            failFolder(failed + ": " + reasonFor(held.error) + ".", errnoOf(held.error),
                       FileFailure::FolderGone, reasonFor(held.error));
        return Handle();
    }
    if (expected.known && FolderId{held.volume, held.fileIndex, true} != expected)
        failFolder(failed + ": the folder is not the one that was shown.",
                   errnoOf(ERROR_FILE_INVALID), FileFailure::FolderChanged,
                   "the folder is not the one that was shown");
    return std::move(held.handle);
}

// The entry of the folder that the name means, as the folder spells it, and
// whether it is a folder; nothing when there is none.
struct Entry {
    QString name;
    bool folder = false;
};

std::optional<Entry> entryNamed(const QString& folder, const QString& name) {
    WIN32_FIND_DATAW found{};
    const std::wstring path = widePath(folder + u'\\' + name);
    // A name with wildcards is no program's, and must not match others.
    if (name.contains(u'*') || name.contains(u'?'))
        return std::nullopt;
    const HANDLE search =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(search);
    return Entry{fromWide(found.cFileName, qsizetype(wcslen(found.cFileName))),
                 (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

// A started program that gives up in its first minute is told; later its
// end is the player's own doing. Exit codes of the system's own kind
// (0xC0000005, an access violation) read as they are known, in hexadecimal.
std::function<void(const Ending&)> failureTold(const QString& path) {
    return [path](const Ending& e) {
        const DWORD code = DWORD(e.status);
        if (e.afterMs > startSpans().toldMs || code == 0)
            return;
        const QString how =
            code >= 0xC0000000u
                ? "exit status 0x" + QString::number(code, 16).toUpper().rightJustified(8, u'0')
                : "exit status " + QString::number(code);
        notices().tell(endedEarly(path, false, how, e.afterMs, {}, {}));
    };
}

// Task numbers of opens, apart from every process id (which fit in 32 bits).
std::atomic<qint64> nextOpen{qint64(1) << 32};

// What an open on a thread of its own needs: it may outlive the call.
struct OpenJob {
    QString item;
    bool isFile = false;
    bool isMusic = false;
    qint64 task = 0;
    Handle folder; // a document's folder, held until the open is done
};

bool isMusic(const QString& path) {
    // By name alone: the file is not read again here. The game's own music
    // is known to no type database of Windows.
    if (endsWithIgnoringCase(path, ".j2b"))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QStringList kinds = QStringList{type.name()} + type.allAncestors();
    return std::any_of(kinds.begin(), kinds.end(),
                       [](const QString& k) { return k.startsWith(u"audio/"); });
}

// Tells the application's thread that the open's pointer may end.
void openEnded(qint64 task) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [task] { notices().ended(task); }, Qt::QueuedConnection);
}

// The shell's open of an address or a document, which can take a while (a
// browser asked over DDE): on a thread of its own with its own apartment.
// A failure is told when it comes; no program for the item gives the same
// sentence as on Linux.
void runOpen(OpenJob& job) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The shell takes a path as the user would write it, not the system's
    // own long form.
    const std::wstring file = wideText(job.item);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No box of the shell's own: the failure is told as ours. The thread
    // ends after the call, so the shell finishes within it.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&info);
    const DWORD error = opened ? 0 : GetLastError();
    if (SUCCEEDED(com))
        CoUninitialize();
    if (opened)
        return;
    openEnded(job.task);
    const bool noProgram = error == ERROR_NO_ASSOCIATION ||
                           reinterpret_cast<std::intptr_t>(info.hInstApp) == SE_ERR_NOASSOC;
    if (noProgram)
        notices().tell(nothingSetUp(job.item, programNeededFor(job.item, job.isFile, job.isMusic)));
    else
        notices().tell("Cannot open " + quotedName(job.item) + ": " + reasonFor(error) + ".");
}

void* openThread(void* argument) {
    nameThisThread("lumiver-open");
    std::unique_ptr<OpenJob> job(static_cast<OpenJob*>(argument));
    runOpen(*job);
    return nullptr;
}

// Starts the open and returns its task number at once; without a thread to
// be had it runs in place.
qint64 open(const QString& item, bool isFile, Handle folder) {
    auto job = std::make_unique<OpenJob>();
    job->item = item;
    job->isFile = isFile;
    // Told here, on the application's thread: the type database matches
    // names with patterns that keep state per thread, and freeing it as the
    // short-lived open thread ended brought the program down under Wine.
    job->isMusic = isFile && isMusic(item);
    job->task = nextOpen++;
    job->folder = std::move(folder);
    const qint64 task = job->task;
    notices().starting(task);
    OpenJob* handed = job.release();
    if (startThread(openThread, handed) != 0) {
        std::fprintf(stderr, "lumiver: no thread can be started for an open; it runs in place\n");
        openThread(handed);
    }
    return task;
}

} // namespace

struct Prepared {
    enum class Kind { Address, Program, Document } kind = Kind::Address;
    QString item;   // the address, or the document's path
    Handle folder;  // held while the start goes on: it cannot be renamed or removed
    Handle program; // the program file, held so that it cannot be replaced meanwhile
    WindowsStart start;
    // A document: 0 when it was found, else what the old call returns.
    std::intptr_t notFound = 0;
};

namespace {

// A line taken apart: the item and the rest, checked.
StartLine::Parts partsOf(const StartLine& line) {
    const std::optional<StartLine::Parts> parts = line.parts();
    if (!parts)
        fail("Cannot start: the start command names nothing.");
    if (parts->item.contains(QChar(0)) || parts->rest.contains(QChar(0)))
        fail("Cannot start " + quotedName(parts->item) + ": the line holds a NUL character.");
    return *parts;
}

// The entry of the held folder that the name means, ready to start with the
// argument in that folder: the name as it stands, or with a program's
// extension in the order below. A batch file is never started: its command
// interpreter would read a level name as commands. What starts is held open
// from here on, so that it is what was looked at.
void planFor(Prepared& prepared, const QString& folder, const QString& name,
             const QString& argument) {
    static const char* const kExtensions[] = {".exe", ".com", ".bat", ".cmd"};
    std::optional<QString> problem;
    auto note = [&](const QString& why) {
        if (!problem)
            problem = why;
    };
    QStringList candidates{name};
    for (const char* ext : kExtensions)
        candidates.append(name + QLatin1StringView(ext));
    for (const QString& candidate : candidates) {
        const std::optional<Entry> entry = entryNamed(folder, candidate);
        if (!entry || entry->folder)
            continue;
        const QString path = joined(folder, entry->name);
        if (endsWithIgnoringCase(entry->name, ".bat") ||
            endsWithIgnoringCase(entry->name, ".cmd")) {
            note("Cannot start " + quotedName(path) + ": batch files are not started.");
            continue;
        }
        if (!endsWithIgnoringCase(entry->name, ".exe") &&
            !endsWithIgnoringCase(entry->name, ".com")) {
            note("Cannot start " + quotedName(path) + ": the file is not marked as a program.");
            continue;
        }
        // Shared for reading alone: it can be neither written, replaced nor
        // removed until it has started.
        Handle program(CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!program.valid()) {
            const DWORD error = GetLastError();
            note("Cannot start " + quotedName(path) + ": " + reasonFor(error) + ".");
            continue;
        }
        prepared.program = std::move(program);
        prepared.start.program = path;
        prepared.start.workdir = folder;
        if (!argument.isEmpty())
            prepared.start.arguments = {argument};
        prepared.start.onEnd = failureTold(path);
        return;
    }
    fail(problem.value_or("Cannot start " + quotedName(joined(folder, name)) +
                          ": no such program."));
}

// The document's path as the shell gets it.
QString documentPath(const char* file, const char* directory) {
    QString path = decodeName(QByteArray(file));
    if (!isAbsolute(path) && directory && *directory)
        path = decodeName(QByteArray(directory)) + u'\\' + path;
    return shownPath(path);
}

} // namespace

QString lookUpFolder(const StartLine& line) {
    const std::optional<StartLine::Parts> parts = line.parts();
    if (!parts || isWebAddress(parts->item) || isMailAddress(parts->item))
        return {};
    return folderOf(parts->item);
}

std::shared_ptr<Prepared> prepareLaunch(const StartLine& line, const FolderId& folderId) {
    const StartLine::Parts parts = partsOf(line);
    auto prepared = std::make_shared<Prepared>();
    prepared->item = parts.item;
    if (isWebAddress(parts.item) || isMailAddress(parts.item)) {
        // The shell takes one address; anything more would be a second one.
        if (!parts.rest.isEmpty())
            fail("Cannot open " + quotedName(parts.item) + ": an address takes nothing after it.");
        return prepared;
    }
    // The item ends where the handler joined it: its last separator parts the
    // folder from the program's name, whatever blanks either holds. A bare
    // name names no folder (no search path is looked through for it).
    const QString folder = folderOf(parts.item);
    const QString name = lastName(parts.item);
    if (folder.isEmpty() || name.isEmpty())
        fail("Cannot start " + quotedName(parts.item) + ": no such program.");
    DWORD error = 0;
    prepared->folder =
        holdFolderOf(folder, folderId, "Cannot start " + quotedName(parts.item), error);
    if (!prepared->folder.valid())
        fail("Cannot start " + quotedName(parts.item) + ": no such program.");
    prepared->kind = Prepared::Kind::Program;
    planFor(*prepared, folder, name, parts.rest);
    return prepared;
}

long startPrepared(Prepared& prepared) {
    if (prepared.kind == Prepared::Kind::Address)
        return long(open(prepared.item, false, Handle()));
    WindowsStart start = prepared.start;
    start.onEnd = [told = prepared.start.onEnd](const Ending& e) {
        notices().ended(e.pid);
        told(e);
    };
    unsigned long error = 0;
    const qint64 pid = startProcess(start, error);
    // Started or not, it no longer needs holding.
    prepared.program.reset();
    prepared.folder.reset();
    if (pid == 0) {
        // The system's own words would name the program "%1".
        const QString why = error == ERROR_BAD_EXE_FORMAT
                                ? QStringLiteral("it is not a program this Windows can run")
                                : reasonFor(error);
        fail("Cannot start " + quotedName(prepared.start.program) + ": " + why + ".",
             errnoOf(error));
    }
    notices().starting(pid);
    return long(pid);
}

QString documentFolder(const char* file, const char* directory) {
    if (!file || !*file)
        return {};
    return folderOf(documentPath(file, directory));
}

// The file is looked up in its folder as the lists read it; the folder stays
// held until the shell has opened the file by its path.
std::shared_ptr<Prepared> prepareOpen(const char* operation, const char* file,
                                      const char* directory, const FolderId& folderId) {
    auto prepared = std::make_shared<Prepared>();
    prepared->kind = Prepared::Kind::Document;
    prepared->notFound = refusedBeforeLookUp(operation, file);
    if (prepared->notFound != 0)
        return prepared;
    const QString path = documentPath(file, directory);
    prepared->item = path;
    DWORD error = 0;
    prepared->folder =
        holdFolderOf(folderOf(path), folderId, "Cannot open " + quotedName(path), error);
    const NoDiskBoxes quiet;
    if (!prepared->folder.valid() ||
        GetFileAttributesW(widePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        prepared->notFound = kFileNotFound;
        return prepared;
    }
    // The shell opens by the short form, in which the name would be another
    // file's or none.
    const qsizetype cut = path.lastIndexOf(u'\\') + 1;
    if (!shellCanName(wideText(path.left(cut)), wideText(path.mid(cut))))
        fail("Cannot open " + quotedName(path) + ": Windows programs cannot open its name or path.",
             EINVAL);
    return prepared;
}

std::intptr_t startOpen(Prepared& prepared) {
    if (prepared.notFound != 0)
        return prepared.notFound;
    open(prepared.item, true, std::move(prepared.folder));
    return kStarted;
}

} // namespace lumiver::launcher
