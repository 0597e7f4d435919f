// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/timer.h"

#include <QTimer>
#include <algorithm>

#include "platform/toolkit/application.h"
#include "platform/toolkit/long_work.h"
#include "platform/toolkit/window.h"

namespace lumiver {

Timer::Timer(Window& window) : window_(window), timer_(new QTimer(this)) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setInterval(int ms) {
    interval_ = ms;
    timer_->setInterval(std::max(ms, kShortestPeriodMs));
}

void Timer::setEnabled(bool enabled) {
    if (enabled && interval_ > 0)
        timer_->start();
    else
        timer_->stop();
}

bool Timer::enabled() const { return timer_->isActive(); }

void Timer::afterTick(std::function<void()> work) {
    QTimer::singleShot(0, this, [this, work = std::move(work)] {
        if (window_.loaded() && !Application::hasEnded())
            work();
    });
}

void Timer::tick() {
    if (!window_.loaded()) {
        timer_->stop();
        return;
    }
    // Ticks that fall while long work holds the thread are dropped, as the
    // system merges the ticks a busy program missed.
    if (longWorkRunning())
        return;
    dispatch(Tick);
}

} // namespace lumiver
