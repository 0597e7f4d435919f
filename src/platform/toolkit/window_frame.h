// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <optional>

class QWidget;

namespace lumiver {

// The frame the window manager will draw around a top-level window that has
// not been shown yet, asked of it before the first showing, so that the
// window is placed by its outer size once and never seen to move. Set the
// window's hints first: the frame depends on them. Waits for the answer
// until `answerBy` and never longer; nothing where no window manager
// answers or the window system has no such question (offscreen).
std::optional<QMargins> askFrameExtents(QWidget* topLevel, QDeadlineTimer answerBy);
// Asks the question ahead and returns at once, so that the answer is there
// when askFrameExtents() wants it. False when no window manager running now
// answers it: then knownFrameExtents() says all there is to know.
bool requestFrameExtents(QWidget* topLevel);
// The frame as the window system knows it now, asking no one: nothing where
// no window manager has said it.
std::optional<QMargins> knownFrameExtents(QWidget* topLevel);

// How long a window manager that says it answers may take; past this the
// window is placed by its client area, as where none answers.
inline constexpr int kFrameAnswerWithinMs = 500;

} // namespace lumiver
