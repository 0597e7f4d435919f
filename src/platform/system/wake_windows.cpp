// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/wake.h"

#include <QObject>
#include <QWinEventNotifier>

#include <windows.h>

namespace lumiver {

Wake& Wake::get() {
    static Wake* wake = new Wake;
    return *wake;
}

// An auto-reset event: set by any worker, reset as the event loop takes it.
Wake::Wake() : handle_(std::intptr_t(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {}

void Wake::signal() const {
    if (handle_)
        SetEvent(HANDLE(handle_));
}

void Wake::watch(QObject* scope, std::function<void()> woken) {
    if (!handle_)
        return;
    auto* notifier = new QWinEventNotifier(HANDLE(handle_), scope);
    QObject::connect(notifier, &QWinEventNotifier::activated, scope,
                     [woken = std::move(woken)] { woken(); });
}

} // namespace lumiver
