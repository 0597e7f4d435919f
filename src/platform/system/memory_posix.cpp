// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/memory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumiver {

void giveFreedMemoryBackSoon() {
#if defined(__GLIBC__)
    // glibc returns a freed region to the system only at the top of its heap;
    // malloc_trim also gives back every free page inside it, in every arena
    // (the workers' too).
    static bool asked = false;
    if (asked || !QCoreApplication::instance())
        return;
    asked = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        asked = false;
        malloc_trim(0);
    });
#endif
}

} // namespace lumiver
