// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startup_prefetch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>
#include <thread>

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

std::thread& sessionBus() {
    static std::thread t;
    return t;
}

// Platforms without a screen reader bridge never open the bus.
bool bridgesToScreenReaders() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

void startFontPrefetch() {
    if (!configuration().joinable())
        configuration() = std::thread([] { FcInit(); });
}

void finishFontPrefetch() {
    if (configuration().joinable())
        configuration().join();
}

void startDesktopPrefetch() {
    if (fontList().joinable() || sessionBus().joinable())
        return;
    fontList() = std::thread([] { (void)QFontDatabase::families(); });
    if (bridgesToScreenReaders())
        sessionBus() = std::thread([] { (void)QDBusConnection::sessionBus(); });
    qAddPostRoutine(finishDesktopPrefetch);
}

void finishDesktopPrefetch() {
    for (std::thread* t : {&fontList(), &sessionBus()})
        if (t->joinable())
            t->join();
}

} // namespace lumiver
