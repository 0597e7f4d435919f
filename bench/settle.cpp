// SPDX-License-Identifier: GPL-3.0-or-later
#include "settle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "clock.h"

namespace lumiver::bench {

PaintCount::PaintCount(QWidget* window) {
    window->installEventFilter(this);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool PaintCount::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint)
        ++count_;
    else if (event->type() == QEvent::ChildAdded && watched->isWidgetType())
        // A list's editor or a popup made later is watched too.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    return false;
}

std::int64_t settle(const PaintCount& paints) {
    std::int64_t lastPaint = 0;
    // A blinking cursor would paint for ever: a bound well above any
    // change's rounds.
    for (int round = 0, quiet = 0; quiet < 2 && round < 1000; ++round) {
        const long before = paints.count();
        QCoreApplication::processEvents();
        if (paints.count() != before) {
            lastPaint = nowNs();
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return lastPaint;
}

} // namespace lumiver::bench
