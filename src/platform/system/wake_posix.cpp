// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/wake.h"

#include <QObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

namespace lumiver {

// Wakes the event loop through an eventfd, whose counter adds up signals until one read takes them
// all.
Wake& Wake::get() {
    static Wake* wake = new Wake;
    return *wake;
}

Wake::Wake() : handle_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Wake::signal() const {
    if (handle_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(int(handle_), &one, sizeof one);
    }
}

void Wake::watch(QObject* scope, std::function<void()> woken) {
    if (handle_ < 0)
        return;
    auto* notifier = new QSocketNotifier(qintptr(handle_), QSocketNotifier::Read, scope);
    QObject::connect(
        notifier, &QSocketNotifier::activated, scope, [this, woken = std::move(woken)] {
            std::uint64_t count;
            // Reading before woken() sets the counter back to zero, so old signals do not fire the
            // notifier again, while one sent during the call still does.
            [[maybe_unused]] const ssize_t n = ::read(int(handle_), &count, sizeof count);
            woken();
        });
}

} // namespace lumiver
