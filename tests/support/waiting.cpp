// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/waiting.h"

#include <QDeadlineTimer>
#include <QTest>

namespace lumiver::test {

// The condition is looked at before the deadline, so one that already holds succeeds even with a
// bound of 0.
bool waitUntil(const std::function<bool()>& done, int boundMs) {
    const QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace lumiver::test
