// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/long_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/application.h"
#include "platform/file_names.h"
#include "platform/window.h"

namespace lumiver {

void Progress::stopIfCancelled() const {
    if (cancelled())
        throw Cancelled();
}

namespace {

int dialogDelayMs = 500;
bool running = false;

// Work that ends within this wait never runs the event loop: a short copy or
// folder read behaves exactly as a call that holds the thread.
constexpr auto kQuietWait = std::chrono::milliseconds(20);
constexpr int kRefreshMs = 100;

// Input that could start a handler, close a window or move the focus.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Holds back input to every window but the progress dialog, from the first
// moment of the work: the dialog's own modality begins only once it shows.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isInput(event->type()) || ofDialog(watched))
            return false;
        // A close request that is eaten still counts as accepted.
        event->ignore();
        return true;
    }

private:
    bool ofDialog(QObject* watched) const {
        if (!dialog_)
            return false;
        if (watched->isWindowType())
            return static_cast<QWindow*>(watched) == dialog_->windowHandle();
        // A shortcut or an action belongs to the widget it lives on.
        for (QObject* o = watched; o; o = o->parent()) {
            if (o->isWidgetType())
                return static_cast<QWidget*>(o)->window() == dialog_;
        }
        return false;
    }

    QPointer<QWidget> dialog_;
};

QString sizeText(std::int64_t bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The progress dialog. Cancel, Escape and the title bar's close all ask the
// work to stop; the dialog stays up, saying so, until the work has stopped.
class ProgressWindow : public QProgressDialog {
public:
    ProgressWindow(const LongWork& how, Progress& progress, const QElapsedTimer& clock,
                   QWidget* parent)
        : QProgressDialog(parent), how_(how), progress_(progress), clock_(clock) {
        setWindowTitle("Lumiver");
        setWindowModality(Qt::ApplicationModal);
        setAutoClose(false);
        setAutoReset(false);
        label_ = new QLabel;
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setLabel(label_);
        bar_ = new QProgressBar;
        setBar(bar_);
        // The dialog's own Cancel button, with its Escape shortcut; a button
        // set in its place would leave a second Escape that blocks both.
        if (how.cancellable)
            cancel_ = findChild<QPushButton*>();
        else
            setCancelButton(nullptr);
        // The dialog's own Cancel hides it at once; here it stays until the
        // work has really stopped.
        QObject::disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
        QObject::connect(this, &QProgressDialog::canceled, this, [this] { askToStop(); });
        // Only this unit decides when the dialog shows; reset() stops the
        // dialog's own timer that would show it after a while.
        reset();
        refresh();
    }

    void refresh() {
        const std::int64_t done = progress_.done();
        const std::int64_t total = progress_.total();
        QString counts;
        if (stopping_) {
            counts = QStringLiteral("Stopping\u2026");
        } else if (how_.unit == LongWork::Unit::None) {
            counts.clear();
        } else if (how_.unit == LongWork::Unit::Entries) {
            counts = done == 1 ? QStringLiteral("1 entry read")
                               : QLocale().toString(qlonglong(done)) + " entries read";
        } else {
            counts = total > 0 ? sizeText(done) + " of " + sizeText(total) : sizeText(done);
            const qint64 ms = clock_.elapsed();
            if (ms > 0 && done > 0)
                counts += ", " + sizeText(done * 1000 / ms) + "/s";
        }
        label_->setText(counts.isEmpty() ? displayText(how_.what)
                                         : displayText(how_.what) + "\n" + counts);
        if (how_.unit == LongWork::Unit::Bytes && total > 0) {
            bar_->setRange(0, 1000);
            bar_->setValue(int(std::min<std::int64_t>(done, total) * 1000 / total));
        } else {
            bar_->setRange(0, 0); // busy: the end is not known
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        askToStop();
    }
    void reject() override { askToStop(); }

private:
    void askToStop() {
        if (!how_.cancellable || stopping_)
            return;
        stopping_ = true;
        progress_.cancel();
        if (cancel_)
            cancel_->setEnabled(false);
        refresh();
    }

    const LongWork& how_;
    Progress& progress_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    const QElapsedTimer& clock_;
    bool stopping_ = false;
};

// Keeps the signals that end the program away from the interface thread
// while the work runs, so that they reach the work's thread: the copy holds
// them there around the steps its cleanup on such a signal depends on.
class EndingSignalsToTheWork {
public:
    EndingSignalsToTheWork() {
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &ending, &saved_);
    }
    ~EndingSignalsToTheWork() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    EndingSignalsToTheWork(const EndingSignalsToTheWork&) = delete;
    EndingSignalsToTheWork& operator=(const EndingSignalsToTheWork&) = delete;

private:
    sigset_t saved_;
};

// The worker thread's outcome, handed to the interface thread.
struct Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;

    bool isDone() {
        std::lock_guard lock(mutex);
        return done;
    }
    // Waits for the work's end without running events, at most `wait`.
    bool waitFor(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, wait, [this] { return done; });
    }
    void waitForEnd() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return done; });
    }
};

// Ends the event loop when the work's thread says it has ended: a counter
// the thread writes and the interface thread's loop watches. No Qt object is
// touched from the work's thread.
class Wake {
public:
    explicit Wake(QEventLoop& loop) : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (fd_ >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
                loop.quit();
            });
        } else {
            // No descriptor to spare: the loop looks now and then instead.
            poll_.setInterval(10);
            QObject::connect(&poll_, &QTimer::timeout, &loop, [this, &loop] {
                if (signalled_.load(std::memory_order_acquire))
                    loop.quit();
            });
            poll_.start();
        }
    }
    ~Wake() {
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    // From the work's thread.
    void signal() {
        signalled_.store(true, std::memory_order_release);
        if (fd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
        }
    }

private:
    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;
    std::atomic<bool> signalled_{false};
};

QWidget* dialogParent() {
    Window* active = Application::activeWindow();
    QWidget* top = active ? active->topLevel() : nullptr;
    return top && top->isVisible() ? top : nullptr;
}

// Runs the event loop until the work has ended: painting goes on, input is
// held back, and the dialog shows once the work has taken a while.
void waitShowingProgress(const LongWork& how, Progress& progress, const QElapsedTimer& clock,
                         std::chrono::milliseconds alreadyRun, Outcome& outcome, QEventLoop& loop) {
    ProgressWindow dialog(how, progress, clock, dialogParent());
    InputBlocker blocker(&dialog);

    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dialog, [&dialog] {
        dialog.refresh();
        dialog.show();
    });
    show.start(std::max(0, dialogDelayMs - int(alreadyRun.count())));
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.refresh();
    });
    refresh.start(kRefreshMs);

    while (!outcome.isDone()) {
        loop.exec();
        if (!outcome.isDone()) {
            // Only the application's end stops the loop before the work ends;
            // the loop will not run again, so the work is stopped and waited for.
            progress.cancel();
            outcome.waitForEnd();
        }
    }
}

} // namespace

void runLongWork(const LongWork& how, const std::function<void(Progress&)>& work) {
    Progress progress;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || running || QThread::currentThread() != app->thread()) {
        work(progress);
        return;
    }

    running = true;
    // The part of the work that ran before this call counts towards the
    // quiet wait and the dialog's delay.
    const auto alreadyRun = how.begun == std::chrono::steady_clock::time_point{}
                                ? std::chrono::milliseconds(0)
                                : std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - how.begun);
    QElapsedTimer clock;
    clock.start();
    Outcome outcome;
    QEventLoop loop;
    Wake wake(loop);
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        {
            std::lock_guard lock(outcome.mutex);
            outcome.done = true;
        }
        outcome.ended.notify_all();
        wake.signal();
    });

    // After the thread has started, which takes the mask it is made with.
    const EndingSignalsToTheWork signalsToTheWork;
    if (!outcome.waitFor(std::max(kQuietWait - alreadyRun, std::chrono::milliseconds(0)))) {
        try {
            waitShowingProgress(how, progress, clock, alreadyRun, outcome, loop);
        } catch (...) {
            // Nothing that runs in the loop may leave the work behind.
            progress.cancel();
            outcome.waitForEnd();
            worker.join();
            running = false;
            Application::longWorkEnded();
            throw;
        }
    }
    worker.join();
    running = false;
    Application::longWorkEnded();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}

bool longWorkRunning() { return running; }

void setProgressDialogDelay(int ms) { dialogDelayMs = ms; }

} // namespace lumiver
