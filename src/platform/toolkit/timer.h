// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

#include "platform/toolkit/handler.h"

class QTimer;

namespace lumiver {

class Window;

// A timer of a window: ticks through the event loop, also while the window
// is hidden, never faster than the old platform's clock tick of 55 ms; stops
// when its window unloads.
class Timer : public QObject {
public:
    static constexpr int kShortestPeriodMs = 55;

    explicit Timer(Window& window);
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    bool enabled() const;
    // One tick, as the event loop would deliver it.
    void tick();
    // Runs `work` once, when the event loop is next idle after the running
    // tick: work that fits in the pause before the next tick. Dropped when
    // the window has unloaded or the application ended by then.
    void afterTick(std::function<void()> work);

    Handler Tick;

private:
    Window& window_;
    QTimer* timer_;
    int interval_ = 0;
};

} // namespace lumiver
