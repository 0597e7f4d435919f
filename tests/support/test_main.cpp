// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "app/compose.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/startup_prefetch.h"
#include "support/fixtures.h"
#include "support/recycle_bin.h"
#include "support/test_environment.h"
#include "support/unprivileged.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A copy started for one case about permissions gives up root first, so
    // that everything it makes is the unprivileged user's.
    if (!lumiver::test::becomeUnprivilegedIfAsked())
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Deleting moves files to the desktop's trash (on Windows the Recycle
    // Bin): the tests' trash is a folder of their own, on the file system of
    // their temporary folders, never the user's.
    lumiver::test::TempDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    lumiver::test::useTestRecycleBin(dataHome.path() + "/RecycleBin");
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    // Qt's raster painting hands large fills to the global thread pool and
    // waits for them with locks inside Qt that ThreadSanitizer cannot see.
    // With one pool thread its fills cannot meet each other; the hand-over
    // from the interface thread is suppressed by name (tools/tsan.supp).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    lumiver::Application::initialize();
    // Tests ask Qt for fonts directly, not only through the controls.
    lumiver::finishFontListPrefetch();
    lumiver::composeApplication();
    lumiver::test::resetAfterEachCase();
    return RUN_ALL_TESTS();
}
