// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/child_processes.h"

#include "platform/system/launcher.h"
#include "platform/system/start_spans.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumiver::launcher {

namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Collecting. posix_spawn leaves its children to us, and each is collected as
// soon as it has ended: its pidfd turns readable then, and the application's
// event loop watches it. Where the kernel or a sandbox gives no pidfd, a
// coarse timer looks for ended children a few times a second instead.
// SIGCHLD is left alone, since ignoring it would break QProcess. Every spawn
// also collects what has ended, so children are collected even where no
// event loop runs.

constexpr int kSweepMs = 250;
constexpr qsizetype kTailBytes = 2048;
constexpr char kRelay[] = "/bin/cat";

struct Child {
    pid_t pid;
    bool adopted; // the watcher takes it once it has ended
    bool ended = false;
    int status = 0;
};

struct Children {
    std::mutex mutex;
    std::vector<Child> list;
};

Children& children() {
    static Children c;
    return c;
}

// Collects every ended child, on any thread. One the watcher looks after
// stays listed, ended, until the watcher takes it.
void collectEnded() {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    for (Child& child : c.list) {
        while (!child.ended) {
            int status = 0;
            const pid_t r = ::waitpid(child.pid, &status, WNOHANG);
            if (r == child.pid) {
                child.ended = true;
                child.status = status;
            } else if (r == 0) {
                break;
            } else if (errno != EINTR) {
                child.ended = true; // ECHILD: someone else collected it
                child.status = 0;
            }
        }
    }
    c.list.erase(std::remove_if(c.list.begin(), c.list.end(),
                                [](const Child& ch) { return ch.ended && !ch.adopted; }),
                 c.list.end());
}

// How the child ended, taken off the list; nothing while it runs.
std::optional<int> takeIfEnded(pid_t pid) {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    const auto it = std::find_if(c.list.begin(), c.list.end(),
                                 [pid](const Child& ch) { return ch.pid == pid; });
    if (it == c.list.end() || !it->ended)
        return std::nullopt;
    const int status = it->status;
    c.list.erase(it);
    return status;
}

// A descriptor that turns readable once the child has ended; -1 where the
// kernel (before 5.3) or a sandbox has none. (glibc 2.36's own wrapper is
// not declared for C++.)
std::atomic<bool> pidfdsUsed{true};

int openPidfd(pid_t pid) { return pidfdsUsed ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1; }

void listChild(pid_t pid, bool adopted) {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    c.list.push_back({pid, adopted});
}

// Passes bytes on to our own error output. A closed error output must not
// end Lumiver with SIGPIPE, so the signal is held off for the write.
void forwardToOurErrorOutput(const char* data, std::size_t size) {
    sigset_t pipeOnly, saved;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &saved);
    bool broke = false;
    while (size > 0) {
        const ssize_t w = ::write(STDERR_FILENO, data, size);
        if (w > 0) {
            data += w;
            size -= std::size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            pollfd p{STDERR_FILENO, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else {
            broke = errno == EPIPE;
            break;
        }
    }
    if (broke) {
        const timespec now{0, 0};
        ::sigtimedwait(&pipeOnly, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// The child's standard descriptors that are not simply ours (-1: ours).
struct Streams {
    int input = -1;
    int output = -1;
    int errorOutput = -1;
};

// Starts path with argv in the open folder workdirFd (when >= 0) or in
// workdir (empty: ours); 0 with errno on failure. A relative path is found
// from the child's new working folder.
pid_t spawnRaw(const QByteArray& path, const QList<QByteArray>& args, const QByteArray& workdir,
               char* const* envp, Streams streams, int workdirFd = -1) {
    std::vector<char*> argv;
    argv.reserve(std::size_t(args.size()) + 1);
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // First of the actions: the descriptor is closed with the others below.
    if (workdirFd >= 0)
        posix_spawn_file_actions_addfchdir_np(&actions, workdirFd);
    else if (!workdir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workdir.constData());
    if (streams.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.input, STDIN_FILENO);
    if (streams.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.output, STDOUT_FILENO);
    if (streams.errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.errorOutput, STDERR_FILENO);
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
    // A session of its own: the game (and a relay) outlives a terminal we
    // were started from, and a Ctrl-C there is not theirs.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), envp);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return 0;
    }
    return pid;
}

// The last whole lines of what was kept, at most kTailBytes.
QByteArray lastLines(const QByteArray& kept, bool cut) {
    QByteArray tail = kept;
    if (cut) {
        const qsizetype nl = tail.indexOf('\n');
        if (nl >= 0 && nl + 1 < tail.size())
            tail = tail.mid(nl + 1);
    }
    while (tail.endsWith('\n') || tail.endsWith('\r'))
        tail.chop(1);
    return tail;
}

// The child's environment: ours, with the request's variables set.
std::vector<QByteArray> environmentFor(const SpawnRequest& request) {
    std::vector<QByteArray> env;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        const bool replaced =
            std::any_of(request.environment.begin(), request.environment.end(),
                        [&](const auto& kv) { return entry.startsWith(kv.first + '='); });
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [name, value] : request.environment)
        env.push_back(name + '=' + value);
    return env;
}

// ---------------------------------------------------------------------------
// Watching, on the application's thread.

struct Record {
    pid_t pid = 0;
    Clock::time_point started;
    std::function<void(const Ending&)> onEnd;
    int pidfd = -1; // readable once the child has ended; -1: the timer looks
    std::unique_ptr<QSocketNotifier> endNotifier;
    int errorFd = -1; // our end of its error output, while we drain it
    std::unique_ptr<QSocketNotifier> errorNotifier;
    QByteArray tail;
    bool cut = false;
    bool relayFailed = false;
};

// A notifier may be deleted from within its own signal: it goes later, and
// never again reports its descriptor.
void retire(std::unique_ptr<QSocketNotifier>& notifier) {
    if (notifier) {
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
}

class ChildWatcher final : public QObject {
public:
    explicit ChildWatcher(QObject* parent) : QObject(parent) {
        sweep_.setInterval(kSweepMs);
        sweep_.setTimerType(Qt::CoarseTimer);
        QObject::connect(&sweep_, &QTimer::timeout, this, [this] { collect(); });
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                         [this] { handOverAll(); });
    }
    ~ChildWatcher() override {
        handOverAll();
        for (auto& r : records_) {
            retire(r->endNotifier);
            if (r->pidfd >= 0)
                ::close(r->pidfd);
        }
    }

    void adopt(pid_t pid, int pidfd, int errorFd, std::function<void(const Ending&)> onEnd,
               Clock::time_point started) {
        auto r = std::make_unique<Record>();
        r->pid = pid;
        r->started = started;
        r->onEnd = std::move(onEnd);
        r->pidfd = pidfd;
        if (pidfd >= 0) {
            r->endNotifier = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read, this);
            QObject::connect(r->endNotifier.get(), &QSocketNotifier::activated, this,
                             [this] { collect(); });
        } else if (!sweep_.isActive()) {
            sweep_.start();
        }
        if (errorFd >= 0) {
            r->errorFd = errorFd;
            r->errorNotifier =
                std::make_unique<QSocketNotifier>(errorFd, QSocketNotifier::Read, this);
            QObject::connect(r->errorNotifier.get(), &QSocketNotifier::activated, this,
                             [this, pid] {
                                 if (Record* w = find(pid))
                                     drain(*w, 16);
                             });
            const auto left =
                std::chrono::milliseconds(startSpans().earlyMs) - (Clock::now() - started);
            QTimer::singleShot(
                std::max<qint64>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()),
                this, [this, pid] {
                    Record* w = find(pid);
                    if (w && w->errorFd >= 0 && !w->relayFailed)
                        handOver(*w);
                });
        }
        records_.push_back(std::move(r));
    }

    void handOverAll() {
        for (auto& r : records_) {
            if (r->errorFd >= 0) {
                drain(*r, 16);
                handOver(*r);
            }
        }
    }

private:
    Record* find(pid_t pid) {
        const auto it = std::find_if(records_.begin(), records_.end(),
                                     [pid](const auto& r) { return r->pid == pid; });
        return it == records_.end() ? nullptr : it->get();
    }

    // Takes every child of ours that has ended.
    void collect() {
        collectEnded();
        std::vector<std::pair<pid_t, int>> ended;
        for (const auto& r : records_)
            if (const std::optional<int> status = takeIfEnded(r->pid))
                ended.push_back({r->pid, *status});
        for (const auto& [pid, status] : ended)
            finish(pid, status);
        const bool anyWithoutPidfd = std::any_of(records_.begin(), records_.end(),
                                                 [](const auto& r) { return r->pidfd < 0; });
        if (!anyWithoutPidfd)
            sweep_.stop();
    }

    void finish(pid_t pid, int status) {
        const auto it = std::find_if(records_.begin(), records_.end(),
                                     [pid](const auto& r) { return r->pid == pid; });
        if (it == records_.end())
            return;
        std::unique_ptr<Record> r = std::move(*it);
        records_.erase(it);
        retire(r->endNotifier);
        if (r->pidfd >= 0)
            ::close(r->pidfd);
        // All it wrote before it ended is in the pipe now.
        if (r->errorFd >= 0)
            drain(*r, 64);
        // What it started may still write there.
        if (r->errorFd >= 0)
            handOver(*r);
        if (r->errorFd >= 0)
            closeOurEnd(*r);
        if (r->onEnd) {
            const auto after =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - r->started);
            r->onEnd({pid, status, qint64(after.count()), lastLines(r->tail, r->cut)});
        }
    }

    // Reads what is there, up to `chunks` reads, passing every byte on.
    void drain(Record& r, int chunks) {
        char buf[16384];
        for (int i = 0; i < chunks && r.errorFd >= 0; ++i) {
            const ssize_t n = ::read(r.errorFd, buf, sizeof buf);
            if (n > 0) {
                forwardToOurErrorOutput(buf, std::size_t(n));
                r.tail.append(buf, n);
                if (r.tail.size() > kTailBytes) {
                    r.tail = r.tail.right(kTailBytes);
                    r.cut = true;
                }
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                return;
            } else {
                closeOurEnd(r); // the end of its output
            }
        }
    }

    void closeOurEnd(Record& r) {
        retire(r.errorNotifier);
        ::close(r.errorFd);
        r.errorFd = -1;
    }

    // From now on a relay copies its error output to ours for as long as it
    // writes; the program never meets a closed pipe.
    void handOver(Record& r) {
        // The relay reads it as an ordinary, blocking pipe.
        const int flags = ::fcntl(r.errorFd, F_GETFL);
        ::fcntl(r.errorFd, F_SETFL, flags & ~O_NONBLOCK);
        const pid_t relay = spawnRaw(kRelay, {kRelay}, {}, environ,
                                     {r.errorFd, /*output=*/STDERR_FILENO, /*errorOutput=*/-1});
        if (relay == 0) {
            ::fcntl(r.errorFd, F_SETFL, flags);
            r.relayFailed = true; // we keep draining it ourselves
            return;
        }
        listChild(relay, true);
        adopt(relay, openPidfd(relay), -1, {}, Clock::now());
        closeOurEnd(r);
    }

    QTimer sweep_;
    std::vector<std::unique_ptr<Record>> records_;
};

// Touched only on the application's thread.
QPointer<ChildWatcher> watcher;

ChildWatcher* theWatcher() {
    if (!watcher && QCoreApplication::instance())
        watcher = new ChildWatcher(QCoreApplication::instance());
    return watcher;
}

bool onApplicationThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

pid_t spawn(const SpawnRequest& request) {
    collectEnded();
    QCoreApplication* app = QCoreApplication::instance();
    // Watching needs the application's event loop; without one the child
    // is collected by a later spawn.
    const bool adopted = app != nullptr;

    std::vector<QByteArray> envStore = environmentFor(request);
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (adopted && request.watchErrorOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        pipeFds[0] = pipeFds[1] = -1; // not watched then, but still started

    const Clock::time_point started = Clock::now();
    const pid_t pid = spawnRaw(request.program, request.argv, request.workdir, envp.data(),
                               {-1, -1, pipeFds[1]}, request.workdirFd);
    const int err = errno;
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (pid == 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        errno = err;
        return 0;
    }
    listChild(pid, adopted);
    if (!adopted)
        return pid;
    if (pipeFds[0] >= 0)
        ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    // A child that has already ended still gives one, readable at once.
    const int pidfd = openPidfd(pid);
    const int errorFd = pipeFds[0];
    auto adopt = [pid, pidfd, errorFd, onEnd = request.onEnd, started] {
        if (ChildWatcher* w = theWatcher())
            w->adopt(pid, pidfd, errorFd, onEnd, started);
    };
    if (onApplicationThread())
        adopt();
    else
        QMetaObject::invokeMethod(app, adopt, Qt::QueuedConnection);
    return pid;
}

bool usePidfds(bool use) { return pidfdsUsed.exchange(use); }

void handOverErrorOutput() {
    if (watcher)
        watcher->handOverAll();
}

} // namespace lumiver::launcher
