// SPDX-License-Identifier: GPL-3.0-or-later
// A program started in a folder it can read says nothing of it and shows its
// files. The folders it cannot read (deeper than PATH_MAX, closed by mode
// bits) are POSIX's, in start_folder_posix_test.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/system/directory_reader.h"
#include "support/fixtures.h"
#include "support/raw_files.h"
#include "support/waiting.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// First in this file: the program reads its working folder once, and this
// case must be the one that decides it.
TEST(StartFolder, ReadableIsSaidNothingOfAndItsFilesShow) {
    test::GameFolder top;
    const QByteArray folder = top.addFolder("readable");
    top.addFile("readable/level.j2l");
    top.addFile("readable/tune.it");
    test::RecordingServices recorder;
    test::enterFolder(folder);

    Form1& form = test::showForm1();
    EXPECT_TRUE(test::waitUntil(
        [&] { return form.Level.listCount() == 1 && form.Music.listCount() == 1; }));
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(recorder.messages, QStringList()) << recorder.messages.join("|").toStdString();
}

TEST(WorkingFolderProblem, NoneForAReadableFolder) {
    test::GameFolder top;
    const QByteArray folder = top.addFolder("readable");
    const QByteArray back = test::workingFolder();
    ASSERT_TRUE(test::changeWorkingFolder(folder));
    const QString problem = workingFolderProblem();
    EXPECT_TRUE(test::changeWorkingFolder(back));
    EXPECT_EQ(problem, "") << problem.toStdString();
}

} // namespace
} // namespace lumiver
