// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/startup_prefetch.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <system_error>
#include <thread>

#include "platform/system/font_configuration.h"

namespace lumiver {

namespace {

std::thread& configuration() {
    static std::thread t;
    return t;
}

std::thread& fontList() {
    static std::thread t;
    return t;
}

// Without a thread to be had, Qt does the same work itself when it first
// needs it.
void startOnThread(std::thread& t, void (*work)()) {
    try {
        t = std::thread(work);
    } catch (const std::system_error&) {
    }
}

} // namespace

void startFontPrefetch() {
    if (!configuration().joinable())
        startOnThread(configuration(), loadFontConfiguration);
}

void finishFontPrefetch() {
    if (configuration().joinable())
        configuration().join();
}

void startFontListPrefetch() {
    if (fontList().joinable() || !fontListOffThread())
        return;
    startOnThread(fontList(), [] { (void)QFontDatabase::families(); });
    qAddPostRoutine(finishFontListPrefetch);
}

void finishFontListPrefetch() {
    if (fontList().joinable())
        fontList().join();
}

} // namespace lumiver
