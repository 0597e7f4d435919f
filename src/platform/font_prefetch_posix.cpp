// SPDX-License-Identifier: GPL-3.0-or-later
#include <fontconfig/fontconfig.h>
#include <thread>

#include "platform/font_prefetch.h"

namespace lumiver {

namespace {
// Once started, the thread must be joined before exit: destroying this static while joinable calls
// std::terminate.
std::thread& prefetch() {
    static std::thread t;
    return t;
}
} // namespace

void startFontPrefetch() {
    // Assigning over a joinable thread would also terminate, so a repeated start does nothing.
    if (!prefetch().joinable())
        prefetch() = std::thread([] { FcInit(); });
}

void finishFontPrefetch() {
    if (prefetch().joinable())
        prefetch().join();
}

} // namespace lumiver
