#pragma once

#include <QObject>

#include "platform/handler.h"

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

    Handler Tick;

private:
    Window& window_;
    QTimer* timer_;
    int interval_ = 0;
};

} // namespace lumiver
