// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/thread_start.h"

#include <csignal>
#include <pthread.h>

namespace lumiver {

int startSystemThread(void* (*routine)(void*), void* argument) {
    // The new thread takes the mask it is made with; the signal thread alone
    // takes the ending signals.
    sigset_t ending, previous;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, routine, argument);
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

bool threadsMayEnd() { return true; }

void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

// Weak: the test support library puts a version in its place that can
// refuse, as a system out of threads does.
__attribute__((weak)) int startThread(void* (*routine)(void*), void* argument) {
    return startSystemThread(routine, argument);
}

} // namespace lumiver
