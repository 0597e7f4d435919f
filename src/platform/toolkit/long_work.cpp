// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/long_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/file_names.h"
#include "platform/system/wake.h"
#include "platform/system/workers.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/known_volumes.h"
#include "platform/toolkit/window.h"

namespace lumiver {

namespace {

bool running = false;

// Work that ends within about a frame never runs the event loop: a short
// copy or folder read behaves exactly as a call that holds the thread.
constexpr auto kQuietWait = std::chrono::milliseconds(16);
constexpr int kDialogDelayMs = 500;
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

// Holds back input to the windows that were up when the work began, from
// its first moment: the dialog's own modality begins only once it shows.
// Windows opened during the work (the dialog, a message box, a popup) take
// their input, but never a key that was pressed before they came: its
// press was held back, so its release or its repeats must not act alone. A
// close request of a held window is kept: the work is cancelled for it.
class InputHold : public QObject {
public:
    InputHold(QWidget* dialog, std::function<void()> closeAsked)
        : dialog_(dialog), closeAsked_(std::move(closeAsked)) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible()) {
                held_.push_back(top);
                if (QWindow* handle = top->windowHandle())
                    heldWindows_.push_back(handle);
            }
        }
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

    // The held window that asked to close, if one did.
    QWidget* closing() const { return closing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!isInput(type))
            return false;
        QWidget* top = heldWindowOf(watched);
        if (!top)
            return earlierKey(watched, event);
        if (type == QEvent::KeyPress)
            pressedBefore_.insert(static_cast<QKeyEvent*>(event)->key());
        if (type == QEvent::KeyRelease)
            pressedBefore_.remove(static_cast<QKeyEvent*>(event)->key());
        if (type == QEvent::Close && !closing_) {
            closing_ = top;
            closeAsked_();
        }
        // A close request that is eaten still counts as accepted.
        event->ignore();
        return true;
    }

private:
    QWidget* heldWindowOf(QObject* watched) const {
        if (watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            for (std::size_t i = 0; i < heldWindows_.size(); ++i) {
                if (heldWindows_[i] == window && i < held_.size())
                    return held_[i];
            }
            return nullptr;
        }
        // A shortcut or an action belongs to the widget it lives on.
        for (QObject* o = watched; o; o = o->parent()) {
            if (o->isWidgetType()) {
                QWidget* top = static_cast<QWidget*>(o)->window();
                for (const QPointer<QWidget>& held : held_) {
                    if (held == top)
                        return top;
                }
                return nullptr;
            }
        }
        return nullptr;
    }

    // A key held since before a window came, and the progress dialog's key
    // repeats, which can only come from such a key.
    bool earlierKey(QObject* watched, QEvent* event) {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool earlier = pressedBefore_.contains(key->key());
        if (event->type() == QEvent::KeyRelease)
            pressedBefore_.remove(key->key());
        const bool ofDialog =
            dialog_ &&
            (watched->isWindowType()
                 ? static_cast<QWindow*>(watched) == dialog_->windowHandle()
                 : watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog_);
        if (!earlier && !(ofDialog && key->isAutoRepeat()))
            return false;
        event->accept();
        return true;
    }

    QPointer<QWidget> dialog_;
    std::function<void()> closeAsked_;
    std::vector<QPointer<QWidget>> held_;
    std::vector<QPointer<QWindow>> heldWindows_;
    QSet<int> pressedBefore_;
    QPointer<QWidget> closing_;
};

QString sizeText(std::int64_t bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The progress dialog. Cancel, Escape and the title bar's close all stop the
// wait. Return and the space bar press nothing: the button takes no focus
// and is no default, so keys meant for the window cannot cancel the work.
class ProgressWindow : public QProgressDialog {
public:
    ProgressWindow(const LongWork& how, const Progress& progress, const QElapsedTimer& clock,
                   std::function<void()> stop, QWidget* parent)
        : QProgressDialog(parent), how_(how), progress_(progress), clock_(clock),
          stop_(std::move(stop)) {
        setWindowTitle("Lumiver");
        setWindowModality(Qt::ApplicationModal);
        setAutoClose(false);
        setAutoReset(false);
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setLabel(label);
        bar_ = new QProgressBar;
        setBar(bar_);
        // The dialog's own Cancel button, with its Escape shortcut; a button
        // set in its place would leave a second Escape that blocks both.
        if (auto* cancel = findChild<QPushButton*>()) {
            cancel->setFocusPolicy(Qt::NoFocus);
            cancel->setAutoDefault(false);
            cancel->setDefault(false);
        }
        QObject::disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
        QObject::connect(this, &QProgressDialog::canceled, this, [this] { stop_(); });
        // Only this unit decides when the dialog shows; reset() stops the
        // dialog's own timer that would show it after a while.
        reset();
        refresh();
    }

    void refresh() {
        const std::int64_t done = progress_.done();
        const std::int64_t total = progress_.total();
        QString counts;
        if (how_.unit == LongWork::Unit::Entries) {
            counts = done == 1 ? QStringLiteral("1 entry read")
                               : QLocale().toString(qlonglong(done)) + " entries read";
        } else if (how_.unit == LongWork::Unit::Bytes) {
            counts = total > 0 ? sizeText(done) + " of " + sizeText(total) : sizeText(done);
            const qint64 ms = clock_.elapsed();
            if (ms > 0 && done > 0)
                counts += ", " + sizeText(done * 1000 / ms) + "/s";
        }
        const QString what = displayText(how_.what);
        // Through the dialog, which grows to the text: a rate or a long name
        // is never cut off.
        setLabelText(counts.isEmpty() ? what : what + "\n" + counts);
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
        stop_();
    }
    void reject() override { stop_(); }

private:
    const LongWork& how_;
    const Progress& progress_;
    const QElapsedTimer& clock_;
    std::function<void()> stop_;
    QProgressBar* bar_ = nullptr;
};

QWidget* dialogParent() {
    Window* active = Application::activeWindow();
    QWidget* top = active ? active->topLevel() : nullptr;
    return top && top->isVisible() ? top : nullptr;
}

// Long work holds the interface thread while this lives; it is made only
// once a worker has the work.
class Running {
public:
    Running() { running = true; }
    ~Running() {
        running = false;
        Application::longWorkEnded();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// Runs the event loop until the work has ended, or the user stopped waiting
// for it (then throws Cancelled). The dialog shows once the work has taken
// a while, but never over a box that a window opened meanwhile and that
// waits for the user.
void waitShowingProgress(const LongWork& how, const std::shared_ptr<Job>& job,
                         const QElapsedTimer& clock) {
    QEventLoop loop;
    bool stopped = false;
    auto stop = [&] {
        stopped = true;
        loop.quit();
    };
    ProgressWindow dialog(how, job->progress(), clock, stop, dialogParent());
    const InputHold hold(&dialog, stop);
    QObject scope;
    Wake::get().watch(&scope, [&] {
        if (job->finished())
            loop.quit();
    });

    auto showWhenDue = [&] {
        if (dialog.isVisible() || clock.elapsed() < kDialogDelayMs)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &dialog)
            return;
        dialog.refresh();
        dialog.show();
    };
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dialog, showWhenDue);
    show.start(std::max<int>(0, kDialogDelayMs - int(clock.elapsed())));
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&] {
        if (job->finished())
            loop.quit();
        showWhenDue();
        if (dialog.isVisible())
            dialog.refresh();
    });
    refresh.start(kRefreshMs);

    while (!job->finished() && !stopped && !Application::hasEnded())
        loop.exec();
    if (job->finished())
        return;
    // Stopped by the user, a close request or the application's end: the
    // work is told, and left to end alone.
    job->progress().cancel();
    if (QPointer<QWidget> closing = hold.closing()) {
        // Carried out once the handler has been undone, as the request
        // would have been had no work run.
        QTimer::singleShot(0, closing, [closing] {
            if (closing)
                closing->close();
        });
    }
    throw Cancelled();
}

} // namespace

namespace detail {

void runLongWork(const LongWork& how, std::function<void(Progress&)> work) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || running || QThread::currentThread() != app->thread()) {
        Progress progress;
        work(progress);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const Wake& wake = Wake::get();
    auto job = std::make_shared<Job>(std::move(work), [&wake] { wake.signal(); });
    // Chosen by the mount table as last read: the choice touches no file
    // system, and work about no file (the mount table) has a worker of its own.
    const QString volume = how.where.isEmpty() ? QString() : knownVolumeRootOf(how.where);
    if (const int error = runOnWorker(volume, job)) {
        std::fprintf(stderr,
                     "lumiver: no thread can be started (%s), so the window waits for this: %s\n",
                     std::strerror(error), displayText(how.what).toLocal8Bit().constData());
        job->run();
        job->rethrow();
        return;
    }
    const Running guard;
    if (!job->waitFor(kQuietWait))
        waitShowingProgress(how, job, clock);
    job->rethrow();
}

} // namespace detail

bool longWorkRunning() { return running; }

} // namespace lumiver
