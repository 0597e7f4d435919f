// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "platform/toolkit/long_work.h"
#include "support/test_environment.h"

namespace lumiver::test {

// Lets a test act in the middle of long work. Timers poll from the event loop that runs meanwhile
// and act once, when the dialog or the work is seen; they are children of caseScope(), so one
// whose moment never comes is deleted with it. A Gate holds the work in pass() until open() is
// called, its two flags guarded by one mutex.
void whenProgressShows(std::function<void(QProgressDialog&)> act, bool* shown) {
    auto* poll = new QTimer(caseScope());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act), shown] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before acting, since `act` may turn the event loop and the timer would fire
        // again inside it. Deleted later, because deleting it here would destroy the lambda that
        // is still running.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        if (shown)
            *shown = true;
    });
    poll->start();
}

void whenWorkWaits(std::function<void()> act) {
    auto* poll = new QTimer(caseScope());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (!longWorkRunning())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

QString progressText(const QProgressDialog& dialog) {
    const QLabel* label = dialog.findChild<QLabel*>();
    return label ? label->text() : QString();
}

QPushButton* cancelButton(const QProgressDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // A hidden button counts as none; while the dialog itself is not shown, its buttons are
        // not visible either.
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

void Gate::open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

void Gate::pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    // The wait lets go of the mutex, so open() can get in. The flag is tested first, so a gate
    // opened earlier lets the work straight through. After a minute the work goes on with opened()
    // still false.
    changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
}

bool Gate::opened() {
    std::lock_guard lock(mutex_);
    return open_;
}

bool Gate::reached() {
    std::lock_guard lock(mutex_);
    return reached_;
}

} // namespace lumiver::test
