#include "platform/launcher.h"

#include "platform/error.h"
#include "platform/file_names.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumiver::launcher {

namespace {

// ---------------------------------------------------------------------------
// Reaping. posix_spawn leaves its children to us. We keep their pids and a
// coarse timer, owned by a small object living in the application, collects
// the ones that have ended with waitpid(pid, WNOHANG) and stops once none are
// left. A timer rather than a pidfd per child keeps one code path on every
// kernel and sandbox; a few wakeups a second while a game runs cost nothing,
// and a finished child stays a zombie for at most one tick. SIGCHLD is left
// alone, since ignoring it would break QProcess. Every spawn also sweeps, so
// children are collected even when no event loop runs.

constexpr int kReapIntervalMs = 250;

struct Children {
    std::mutex mutex;
    std::vector<pid_t> pids;
};

Children& children() {
    static Children c;
    return c;
}

// Collects every ended child; returns how many are still running.
std::size_t reapEnded() {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    auto ended = [](pid_t pid) {
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid)
                return true;
            if (r == 0)
                return false;
            if (errno == EINTR)
                continue;
            return true; // ECHILD: someone else collected it; forget it.
        }
    };
    c.pids.erase(std::remove_if(c.pids.begin(), c.pids.end(), ended), c.pids.end());
    return c.pids.size();
}

class ChildReaper final : public QObject {
public:
    using QObject::QObject;

    void arm() {
        if (!timer_.isActive())
            timer_.start(kReapIntervalMs, Qt::CoarseTimer, this);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != timer_.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        if (reapEnded() == 0)
            timer_.stop();
    }

private:
    QBasicTimer timer_;
};

// Touched only on the application's thread.
QPointer<ChildReaper> reaper;

void armReaper() {
    if (!reaper)
        reaper = new ChildReaper(QCoreApplication::instance());
    reaper->arm();
}

void keepChild(pid_t pid) {
    {
        Children& c = children();
        std::lock_guard lock(c.mutex);
        c.pids.push_back(pid);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // swept by the next spawn
    if (QThread::currentThread() == app->thread())
        armReaper();
    else
        QMetaObject::invokeMethod(app, &armReaper, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Spawning, from bytes: names that are not UTF-8 reach the program unchanged.

// Starts path with argv (argv[0] included) in workdir (empty: ours); returns
// the pid, or 0 with errno set when the program could not be started.
pid_t spawn(const QByteArray& path, const QList<QByteArray>& args, const QByteArray& workdir) {
    reapEnded();

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workdir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workdir.constData());
    // Our own descriptors (event pipes, open files) are none of its business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A session of its own: the game outlives a terminal we were started from.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return 0;
    }
    keepChild(pid);
    return pid;
}

// ---------------------------------------------------------------------------
// Paths as bytes.

QByteArray currentDirectory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size()))
            return QByteArray(buf.data());
        if (errno != ERANGE)
            return QByteArray("/");
        buf.resize(buf.size() * 2);
    }
}

QByteArray absolute(const QByteArray& path) {
    if (path.startsWith('/'))
        return path;
    return currentDirectory() + '/' + path;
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

QString shown(const QByteArray& bytes) { return displayName(decodeName(bytes)); }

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

bool isWebOrMail(const QString& item) {
    return item.startsWith(u"http://", Qt::CaseInsensitive) ||
           item.startsWith(u"https://", Qt::CaseInsensitive) ||
           item.startsWith(u"mailto:", Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Resolving "start <item> <rest>".

enum class Kind { Native, Windows, Batch };

Kind kindOf(const QByteArray& entryName) {
    if (endsWithIgnoringCase(entryName, ".exe") || endsWithIgnoringCase(entryName, ".com"))
        return Kind::Windows;
    if (endsWithIgnoringCase(entryName, ".bat") || endsWithIgnoringCase(entryName, ".cmd"))
        return Kind::Batch;
    return Kind::Native;
}

// Entries of folder that the typed name may mean, best first: the exact name,
// then the name in another case, then with a Windows extension in the order
// below (an exact-case stem first within each).
QList<QByteArray> matchingEntries(const QByteArray& folder, const QByteArray& name) {
    static const char* const kExtensions[] = {".exe", ".com", ".bat", ".cmd"};
    struct Match {
        int rank;
        QByteArray entry;
    };
    std::vector<Match> matches;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return {};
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
    QByteArray program; // what posix_spawn executes
    QList<QByteArray> argv;
    QByteArray workdir;
    QByteArray shownPath; // the started file, for messages
};

struct Resolution {
    std::optional<Plan> plan;
    std::string problem; // why nothing started, when something was found
    QByteArray deepestFolder;
    QByteArray nameInDeepestFolder; // the shortest prefix in that folder
};

// Tries one prefix; argument is the rest of the line (empty: none).
std::optional<Plan> tryPrefix(const QByteArray& prefix, const QByteArray& argument,
                              Resolution& res) {
    const qsizetype slash = prefix.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt; // a bare name names no folder; we search no PATH for it
    const QByteArray name = prefix.mid(slash + 1);
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray folder = absolute(slash == 0 ? QByteArray("/") : prefix.left(slash));

    struct stat fst {};
    if (::stat(folder.constData(), &fst) != 0 || !S_ISDIR(fst.st_mode))
        return std::nullopt;
    if (folder.size() > res.deepestFolder.size()) {
        res.deepestFolder = folder;
        res.nameInDeepestFolder = prefix;
    }

    const QByteArray workdir = collapseSeparators(folder);
    for (const QByteArray& entry : matchingEntries(folder, name)) {
        const QByteArray path = collapseSeparators(folder + '/' + entry);
        struct stat st {};
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        auto note = [&](const std::string& why) {
            if (res.problem.empty())
                res.problem = why;
        };
        // Joined as a QString: "'" + std::string trips g++ 12's -Wrestrict at -O3.
        const std::string quoted = (u'\'' + shown(path) + u'\'').toStdString();
        switch (kindOf(entry)) {
        case Kind::Native: {
            if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
                note("Cannot start " + quoted + ": the file is not marked as a program.");
                continue;
            }
            Plan plan{path, {path}, workdir, path};
            if (!argument.isEmpty())
                plan.argv.append(argument);
            return plan;
        }
        case Kind::Windows: {
            const QByteArray wine = findOnPath("wine");
            if (wine.isEmpty()) {
                note("Cannot start " + quoted +
                     ": wine is needed to start this Windows program, and it was not found.");
                continue;
            }
            Plan plan{wine, {wine, path}, workdir, path};
            if (!argument.isEmpty())
                plan.argv.append(argument);
            return plan;
        }
        case Kind::Batch:
            // Its command interpreter would read a level name as commands, and
            // without one it would still run under a command interpreter we
            // cannot vouch for; batch files are not started.
            note("Cannot start " + quoted + ": batch files are not started.");
            continue;
        }
    }
    return std::nullopt;
}

long startWithOpener(const QByteArray& item) {
    const QByteArray opener = findOnPath("xdg-open");
    if (opener.isEmpty())
        throw Error("Cannot open '" + shown(item).toStdString() +
                    "': no desktop opener (xdg-open) was found.");
    const pid_t pid = spawn(opener, {opener, item}, {});
    if (pid == 0) {
        const int err = errno;
        throw Error("Cannot open '" + shown(item).toStdString() + "': " + std::strerror(err) + ".",
                    err);
    }
    return long(pid);
}

} // namespace

// windowStyle: a Linux desktop has no portable way to ask a program to start
// minimized, so the style is accepted and not used.
long launch(const QString& commandLine, int /*windowStyle*/) {
    if (!commandLine.startsWith(u"start ", Qt::CaseInsensitive))
        throw Error("Cannot start '" + displayName(commandLine).toStdString() +
                    "': the line is no start command.");
    const QString item = commandLine.mid(6);
    if (item.isEmpty())
        throw Error("Cannot start: the start command names nothing.");
    const QByteArray line = encodeName(item);
    if (line.contains('\0'))
        throw Error("Cannot start '" + displayName(item).toStdString() +
                    "': the line holds a NUL character.");

    if (isWebOrMail(item))
        return startWithOpener(line);

    // As the old start command does for an unquoted path with blanks: cut at
    // each blank in turn, shortest first, and finally take the whole line.
    Resolution res;
    std::optional<Plan> plan;
    for (qsizetype cut = line.indexOf(' '); !plan; cut = line.indexOf(' ', cut + 1)) {
        if (cut < 0) {
            plan = tryPrefix(line, {}, res);
            break;
        }
        plan = tryPrefix(line.left(cut), line.mid(cut + 1), res);
    }

    if (!plan) {
        if (!res.problem.empty())
            throw Error(res.problem);
        QByteArray named = res.nameInDeepestFolder;
        if (named.isEmpty())
            named = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' '));
        throw Error("Cannot start '" + shown(named).toStdString() + "': no such program.");
    }

    const pid_t pid = spawn(plan->program, plan->argv, plan->workdir);
    if (pid == 0) {
        const int err = errno;
        throw Error("Cannot start '" + shown(plan->shownPath).toStdString() +
                        "': " + std::strerror(err) + ".",
                    err);
    }
    return long(pid);
}

// Documents go to the desktop's opener. The opener is not waited for: a started
// opener counts as success, and what it then fails to do is its own business.
// owner and showCommand have no meaning here; parameters apply only to
// programs, which this call does not start; directory, when given, is the
// folder a relative file is taken from.
std::intptr_t shellExecute(void* /*owner*/, const char* operation, const char* file,
                           const char* /*parameters*/, const char* directory, int /*showCommand*/) {
    constexpr std::intptr_t kFileNotFound = 2;
    constexpr std::intptr_t kNoAssociation = 31;
    constexpr std::intptr_t kStarted = 42;

    if (operation && !equalsIgnoringCase(QByteArray(operation), "open"))
        return kNoAssociation; // the opener knows only the default action
    if (!file || !*file)
        return kFileNotFound;

    QByteArray path(file);
    if (!path.startsWith('/') && directory && *directory)
        path = QByteArray(directory) + '/' + path;
    path = collapseSeparators(path);
    // A name beginning with a dash must not read as an option of the opener.
    if (path.startsWith('-'))
        path.prepend("./");

    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return kFileNotFound;
    const QByteArray opener = findOnPath("xdg-open");
    if (opener.isEmpty())
        return kNoAssociation;
    if (spawn(opener, {opener, path}, {}) == 0)
        return kNoAssociation;
    return kStarted;
}

} // namespace lumiver::launcher
