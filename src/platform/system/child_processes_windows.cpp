// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/child_processes_windows.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWinEventNotifier>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/launcher.h"
#include "platform/system/win32.h"

namespace lumiver::launcher {

namespace {

using Clock = std::chrono::steady_clock;

// One argument as CommandLineToArgvW reads it back: bare when it holds no
// blank, tab, newline or quote; else in quotes, with the backslashes before
// a quote (and before the closing quote) doubled and each quote escaped.
// %, ^ and & mean nothing here: no command interpreter reads the line.
void appendArgument(QString& line, const QString& argument) {
    const bool bare =
        !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"';
        });
    if (bare) {
        line += argument;
        return;
    }
    line += u'"';
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            line += QString(backslashes * 2 + 1, u'\\');
        } else {
            line += QString(backslashes, u'\\');
        }
        backslashes = 0;
        line += c;
    }
    line += QString(backslashes * 2, u'\\');
    line += u'"';
}

// Text handed to the system as it is, unit for unit.
std::wstring wide(const QString& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.utf16()), std::size_t(text.size()));
}

// A started program, watched on the application's thread: its process handle
// turns signalled when it ends.
struct Watched {
    HANDLE process = nullptr;
    qint64 pid = 0;
    Clock::time_point started;
    std::function<void(const Ending&)> onEnd;
    std::unique_ptr<QWinEventNotifier> notifier;
};

class ProcessWatcher final : public QObject {
public:
    explicit ProcessWatcher(QObject* parent) : QObject(parent) {}
    ~ProcessWatcher() override {
        for (auto& w : watched_) {
            w->notifier->setEnabled(false);
            CloseHandle(w->process);
        }
    }

    void adopt(HANDLE process, qint64 pid, Clock::time_point started,
               std::function<void(const Ending&)> onEnd) {
        auto w = std::make_unique<Watched>();
        w->process = process;
        w->pid = pid;
        w->started = started;
        w->onEnd = std::move(onEnd);
        w->notifier = std::make_unique<QWinEventNotifier>(process, this);
        QObject::connect(w->notifier.get(), &QWinEventNotifier::activated, this,
                         [this, pid] { finish(pid); });
        watched_.push_back(std::move(w));
    }

private:
    void finish(qint64 pid) {
        const auto it = std::find_if(watched_.begin(), watched_.end(),
                                     [pid](const auto& w) { return w->pid == pid; });
        if (it == watched_.end())
            return;
        std::unique_ptr<Watched> w = std::move(*it);
        watched_.erase(it);
        // Deleted from within its own signal: it goes later.
        w->notifier->setEnabled(false);
        w->notifier.release()->deleteLater();
        DWORD code = 0;
        if (!GetExitCodeProcess(w->process, &code))
            code = 0;
        CloseHandle(w->process);
        if (w->onEnd) {
            const auto after =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - w->started);
            w->onEnd({pid_t(pid), int(code), qint64(after.count()), {}});
        }
    }

    std::vector<std::unique_ptr<Watched>> watched_;
};

// Touched only on the application's thread.
QPointer<ProcessWatcher> watcher;

ProcessWatcher* theWatcher() {
    if (!watcher && QCoreApplication::instance())
        watcher = new ProcessWatcher(QCoreApplication::instance());
    return watcher;
}

} // namespace

QString commandLineFor(const QString& program, const QStringList& arguments) {
    // The program's own name is read up to the next quote, with no escapes:
    // a Windows path holds no quote.
    QString line = u'"' + program + u'"';
    for (const QString& argument : arguments) {
        line += u' ';
        appendArgument(line, argument);
    }
    return line;
}

qint64 startProcess(const WindowsStart& start, unsigned long& error) {
    const std::wstring program = wide(start.program);
    std::wstring line = wide(commandLineFor(start.program, start.arguments));
    const std::wstring workdir = wide(start.workdir);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // A normal window: the old start command's style was its own window's.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    const Clock::time_point started = Clock::now();
    // No handle of ours is inherited; a group of its own keeps a Ctrl+C in
    // a console Lumiver was started from away from it.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP, nullptr,
                        workdir.empty() ? nullptr : workdir.c_str(), &startup, &info)) {
        error = GetLastError();
        return 0;
    }
    CloseHandle(info.hThread);
    const qint64 pid = qint64(info.dwProcessId);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Not watched: nothing is waited for, and Windows keeps no zombies.
        CloseHandle(info.hProcess);
        return pid;
    }
    auto adopt = [process = info.hProcess, pid, started, onEnd = start.onEnd] {
        if (ProcessWatcher* w = theWatcher())
            w->adopt(process, pid, started, onEnd);
        else
            CloseHandle(process);
    };
    if (QThread::currentThread() == app->thread())
        adopt();
    else
        QMetaObject::invokeMethod(app, adopt, Qt::QueuedConnection);
    return pid;
}

// A program's error output never goes through us on Windows: nothing to hand over.
void handOverErrorOutput() {}

} // namespace lumiver::launcher
