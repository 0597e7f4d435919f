// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the session on Windows: WM_ENDSESSION asks the program to end
// as "Quit Program" does, once. Windows only
// (run under Wine here); the Linux signals have user_run/ending_signals_test.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include "platform/system/ending_signals.h"

namespace lumiver {
namespace {

TEST(EndingRequestsWindowsTest, TheSessionsEndQuitsOnceAsQuitProgramDoes) {
    int askedBy = 0;
    int asks = 0;
    startEndingSignalThread([&](int signal) {
        askedBy = signal;
        ++asks;
        // As the program's own quit does: the event loop is asked to end.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return true;
    });
    // A window of the kind that only takes messages, as every top-level
    // window of the program gets them.
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    // A session end another program called off asks nothing.
    ASSERT_TRUE(PostMessageW(window, WM_ENDSESSION, FALSE, 0));
    QTest::qWait(200);
    EXPECT_EQ(asks, 0);

    ASSERT_TRUE(PostMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF));
    EXPECT_TRUE(QTest::qWaitFor([&] { return asks > 0; }, 20000));
    EXPECT_EQ(askedBy, SIGTERM);

    // Each window hears of it: one end is asked for all.
    ASSERT_TRUE(PostMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF));
    QTest::qWait(200);
    EXPECT_EQ(asks, 1);
    DestroyWindow(window);
}

} // namespace
} // namespace lumiver
