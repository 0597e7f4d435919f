// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launcher.h"

#include <utility>

namespace lumiver::launcher {

namespace {
Notices& installed() {
    static Notices n{[](const QString&) {}, [](qint64) {}, [](qint64) {}};
    return n;
}
} // namespace

void installNotices(Notices notices) { installed() = std::move(notices); }

const Notices& notices() { return installed(); }

} // namespace lumiver::launcher
