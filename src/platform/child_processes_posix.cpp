#include "platform/child_processes.h"

#include "platform/application.h"
#include "platform/handler.h"
#include "platform/launcher.h"
#include "platform/services.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumiver::launcher {

namespace {

// ---------------------------------------------------------------------------
// Reaping. posix_spawn leaves its children to us. We keep their pids, and a
// coarse timer owned by a small object living in the application collects
// the ones that have ended with waitpid(pid, WNOHANG) and stops once none are
// left. A timer rather than a pidfd per child keeps one code path on every
// kernel and sandbox; a few wakeups a second while a game runs cost nothing,
// and a finished child stays a zombie for at most one tick. SIGCHLD is left
// alone, since ignoring it would break QProcess. Every spawn also sweeps, so
// children are collected even when no event loop runs.

constexpr int kTickMs = 250;
constexpr qsizetype kTailBytes = 2048;
constexpr char kRelay[] = "/bin/cat";

struct Child {
    pid_t pid;
    bool watched;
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

// Collects every ended child. A watched one stays listed, ended, until the
// application's thread has looked at how it ended.
void reapEnded() {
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
                                [](const Child& ch) { return ch.ended && !ch.watched; }),
                 c.list.end());
}

// The watched children that have ended, taken off the list.
std::vector<Child> takeEndedWatched() {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    std::vector<Child> out;
    for (const Child& ch : c.list)
        if (ch.ended && ch.watched)
            out.push_back(ch);
    c.list.erase(std::remove_if(c.list.begin(), c.list.end(),
                                [](const Child& ch) { return ch.ended && ch.watched; }),
                 c.list.end());
    return out;
}

bool anyChildren() {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    return !c.list.empty();
}

void listChild(pid_t pid, bool watched) {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    c.list.push_back({pid, watched});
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

// Starts path with argv and the given file actions; 0 with errno on failure.
pid_t spawnRaw(const QByteArray& path, const QList<QByteArray>& args, const QByteArray& workdir,
               char* const* envp, int errorOutput, int input) {
    std::vector<char*> argv;
    argv.reserve(std::size_t(args.size()) + 1);
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workdir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workdir.constData());
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);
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

// ---------------------------------------------------------------------------
// Watching, on the application's thread.

struct Watched {
    pid_t pid = 0;
    std::function<QString(const Ending&)> onEnd;
    QElapsedTimer since;
    int fd = -1; // our end of its error output, while we drain it
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray tail;
    bool cut = false;
    bool relayFailed = false;
};

class ChildReaper final : public QObject {
public:
    explicit ChildReaper(QObject* parent) : QObject(parent) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                         [this] { handOverAll(); });
    }
    ~ChildReaper() override { handOverAll(); }

    void arm() {
        if (!timer_.isActive())
            timer_.start(kTickMs, Qt::CoarseTimer, this);
    }

    void watch(pid_t pid, std::function<QString(const Ending&)> onEnd, int fd) {
        auto w = std::make_unique<Watched>();
        w->pid = pid;
        w->onEnd = std::move(onEnd);
        w->since.start();
        if (fd >= 0) {
            w->fd = fd;
            w->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            Watched* raw = w.get();
            QObject::connect(w->notifier.get(), &QSocketNotifier::activated, this,
                             [this, raw] { drain(*raw, 16); });
        }
        watched_.push_back(std::move(w));
        arm();
    }

    void tell(const QString& text) {
        pending_.push_back(text);
        arm();
        QMetaObject::invokeMethod(
            this, [this] { showPending(); }, Qt::QueuedConnection);
    }

    void handOverAll() {
        for (auto& w : watched_) {
            if (w->fd >= 0) {
                drain(*w, 16);
                handOver(*w);
            }
        }
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != timer_.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        tick();
    }

private:
    void tick() {
        reapEnded();
        for (const Child& ended : takeEndedWatched()) {
            auto it = std::find_if(watched_.begin(), watched_.end(),
                                   [&](const auto& w) { return w->pid == ended.pid; });
            if (it == watched_.end())
                continue;
            Watched& w = **it;
            const bool early = w.since.elapsed() <= kEarlyMs;
            // All it wrote before it ended is in the pipe now.
            if (w.fd >= 0)
                drain(w, 64);
            if (w.onEnd) {
                const QString text = w.onEnd({ended.status, early, lastLines(w.tail, w.cut)});
                if (!text.isEmpty())
                    pending_.push_back(text);
            }
            // What it started may still write there.
            if (w.fd >= 0)
                handOver(w);
            if (w.fd >= 0)
                closeOurEnd(w);
            watched_.erase(it);
        }
        for (auto& w : watched_)
            if (w->fd >= 0 && !w->relayFailed && w->since.elapsed() > kEarlyMs)
                handOver(*w);
        showPending();
        if (!anyChildren() && watched_.empty() && pending_.empty())
            timer_.stop();
    }

    // Reads what is there, up to `chunks` reads, passing every byte on.
    void drain(Watched& w, int chunks) {
        char buf[16384];
        for (int i = 0; i < chunks && w.fd >= 0; ++i) {
            const ssize_t r = ::read(w.fd, buf, sizeof buf);
            if (r > 0) {
                forwardToOurErrorOutput(buf, std::size_t(r));
                w.tail.append(buf, r);
                if (w.tail.size() > kTailBytes) {
                    w.tail = w.tail.right(kTailBytes);
                    w.cut = true;
                }
            } else if (r < 0 && errno == EINTR) {
                continue;
            } else if (r < 0 && errno == EAGAIN) {
                return;
            } else {
                closeOurEnd(w); // the end of its output
            }
        }
    }

    // May run inside the notifier's own signal, so the notifier goes later.
    void closeOurEnd(Watched& w) {
        if (w.notifier) {
            w.notifier->setEnabled(false);
            w.notifier.release()->deleteLater();
        }
        ::close(w.fd);
        w.fd = -1;
    }

    // From now on a relay copies its error output to ours for as long as it
    // writes; the program never meets a closed pipe.
    void handOver(Watched& w) {
        const pid_t relay =
            spawnRaw(kRelay, {kRelay}, {}, environ, /*errorOutput=*/-1, /*input=*/w.fd);
        if (relay == 0) {
            w.relayFailed = true; // we keep draining it ourselves
            return;
        }
        listChild(relay, false);
        closeOurEnd(w);
    }

    void showPending() {
        while (!pending_.empty() && !showing_ && Application::handlerDepth() == 0 &&
               !Application::hasEnded()) {
            const QString text = pending_.front();
            pending_.pop_front();
            showing_ = true;
            dispatch([text] { services().messageBox(text); });
            showing_ = false;
        }
        if (Application::hasEnded())
            pending_.clear();
    }

    QBasicTimer timer_;
    std::vector<std::unique_ptr<Watched>> watched_;
    std::deque<QString> pending_;
    bool showing_ = false;
};

// Touched only on the application's thread.
QPointer<ChildReaper> reaper;

ChildReaper* theReaper() {
    if (!reaper && QCoreApplication::instance())
        reaper = new ChildReaper(QCoreApplication::instance());
    return reaper;
}

bool onApplicationThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void armReaper() {
    if (ChildReaper* r = theReaper())
        r->arm();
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

} // namespace

pid_t spawn(const SpawnRequest& request) {
    reapEnded();
    // Watching needs the application's event loop.
    const bool watched = (request.watchErrorOutput || request.onEnd) && onApplicationThread();

    std::vector<QByteArray> envStore = environmentFor(request);
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (watched && request.watchErrorOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        pipeFds[0] = pipeFds[1] = -1; // not watched then, but still started

    const pid_t pid =
        spawnRaw(request.program, request.argv, request.workdir, envp.data(), pipeFds[1], -1);
    const int err = errno;
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (pid == 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        errno = err;
        return 0;
    }
    listChild(pid, watched);
    if (watched) {
        if (pipeFds[0] >= 0)
            ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
        theReaper()->watch(pid, request.onEnd, pipeFds[0]);
    } else if (onApplicationThread()) {
        armReaper();
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, &armReaper, Qt::QueuedConnection);
    }
    return pid;
}

void tellLater(const QString& text) {
    if (ChildReaper* r = theReaper())
        r->tell(text);
}

void handOverErrorOutput() {
    if (reaper)
        reaper->handOverAll();
}

} // namespace lumiver::launcher
