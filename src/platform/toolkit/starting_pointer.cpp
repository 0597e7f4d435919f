// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/starting_pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/system/start_spans.h"

namespace lumiver::launcher {

namespace {

// Shows a busy cursor over the application's windows while a started program comes up, through one
// object made on first use and owned by the application. show() notes the program and the window
// that has the focus, and starts the timer. The timeout, a change of focus or of application
// state, the program's end and an explicit call all lead to end(), which does nothing once the
// cursor is restored.
class StartingPointer final : public QObject {
public:
    explicit StartingPointer(QObject* parent) : QObject(parent) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { end(); });
        // The program's window coming up takes the focus from ours (another
        // program's window leaves Qt with no focus window at all).
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now != window_)
                end();
        });
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive)
                                 end();
                         });
    }

    void show(qint64 program) {
        program_ = program;
        window_ = QGuiApplication::focusWindow();
        // Qt stacks override cursors, so a second start while one is shown must not push another:
        // end() restores just once. The timer below starts afresh either way.
        if (!shown_) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            shown_ = true;
        }
        timer_.start(startSpans().busyMs);
    }

    void ended(qint64 program) {
        // After starts of 100 and then 200, ended(100) changes nothing, since the cursor now
        // stands for 200.
        if (program == program_)
            end();
    }

    void end() {
        if (!shown_)
            return;
        shown_ = false;
        timer_.stop();
        QGuiApplication::restoreOverrideCursor();
    }

    bool shown() const { return shown_; }

private:
    QTimer timer_;
    // A QPointer turns null if that window is destroyed, so the comparison with the focus window
    // never uses a stale address.
    QPointer<QWindow> window_;
    qint64 program_ = 0;
    bool shown_ = false;
};

// Touched only on the application's thread.
QPointer<StartingPointer> pointer;

StartingPointer* thePointer() {
    if (!pointer && qGuiApp)
        pointer = new StartingPointer(qGuiApp);
    return pointer;
}

} // namespace

void showStartingPointer(qint64 program) {
    if (!qGuiApp)
        return;
    // The queued call runs this function again on the application's thread, where this test fails
    // and the cursor is shown.
    if (QThread::currentThread() != qGuiApp->thread()) {
        QMetaObject::invokeMethod(
            qGuiApp, [program] { showStartingPointer(program); }, Qt::QueuedConnection);
        return;
    }
    thePointer()->show(program);
}

void startingProgramEnded(qint64 program) {
    if (pointer)
        pointer->ended(program);
}

void endStartingPointer() {
    if (pointer)
        pointer->end();
}

bool startingPointerShown() { return pointer && pointer->shown(); }

} // namespace lumiver::launcher
