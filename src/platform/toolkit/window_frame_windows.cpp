// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/window_frame.h"

#include <QWidget>

namespace lumiver {

// Windows draws the frame itself and Qt knows its size once the native
// window exists: nothing to ask for ahead.
bool requestFrameExtents(QWidget*) { return false; }

std::optional<QMargins> askFrameExtents(QWidget* topLevel, QDeadlineTimer) {
    if (!topLevel->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const QRect outer = topLevel->frameGeometry();
    const QRect inner = topLevel->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

std::optional<QMargins> knownFrameExtents(QWidget* topLevel) {
    return askFrameExtents(topLevel, QDeadlineTimer());
}

} // namespace lumiver
