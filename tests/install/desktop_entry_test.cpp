// SPDX-License-Identifier: GPL-3.0-or-later
// The windows name the desktop entry that the installation puts in place, so
// that a Wayland dock matches them to it by app id (on X11 the entry's
// StartupWMClass matches the window class).
#include <QFileInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "support/fixtures.h"

#ifndef LUMIVER_DESKTOP_ENTRY
#error "LUMIVER_DESKTOP_ENTRY must name the desktop entry that is installed"
#endif

namespace {

TEST(DesktopEntryTest, ApplicationNamesTheInstalledEntry) {
    const QFileInfo entry(LUMIVER_DESKTOP_ENTRY);
    ASSERT_TRUE(entry.exists()) << LUMIVER_DESKTOP_ENTRY;
    EXPECT_EQ(QGuiApplication::desktopFileName() + ".desktop", entry.fileName());
}

} // namespace
