// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Timing a change up to the moment the window shows it: the event loop runs
// until the window has laid out and painted everything the change asked for.

#include <QObject>
#include <cstdint>

class QWidget;

namespace lumiver::bench {

// Counts the paint events that a window's widgets receive, those made
// later included. Not owned by the window: it may go first.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* window);
    long count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    long count_ = 0;
};

// Runs the event loop until two rounds in a row paint nothing, and returns
// the clock reading at the end of the last round that painted (0 when none
// did). The quiet rounds are not part of the figure.
std::int64_t settle(const PaintCount& paints);

} // namespace lumiver::bench
