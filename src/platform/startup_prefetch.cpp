// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startup_prefetch.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace lumiver {

namespace {

// Runs two font loads on threads kept in function statics, where joinable() tells whether a start
// still awaits its finish.
std::thread& configuration() {
    static std::thread t;
    return t;
}

std::thread& fontList() {
    static std::thread t;
    return t;
}

} // namespace

void startFontPrefetch() {
    // Assigning over a thread that is still joinable would terminate the program.
    if (!configuration().joinable())
        configuration() = std::thread([] { FcInit(); });
}

void finishFontPrefetch() {
    if (configuration().joinable())
        configuration().join();
}

void startFontListPrefetch() {
    if (fontList().joinable())
        return;
    fontList() = std::thread([] { (void)QFontDatabase::families(); });
    // Joins the thread as the application object is destroyed, since destroying a joinable
    // std::thread at exit terminates.
    qAddPostRoutine(finishFontListPrefetch);
}

void finishFontListPrefetch() {
    if (fontList().joinable())
        fontList().join();
}

} // namespace lumiver
