// SPDX-License-Identifier: GPL-3.0-or-later
// lumiver-snapshot's command line: its options stand before or after the
// folder it writes into, and what it cannot take is refused before anything
// is written.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

#include "support/fixtures.h"
#include "support/printing.h"

#ifndef LUMIVER_SNAPSHOT
#error "LUMIVER_SNAPSHOT must name the lumiver-snapshot program"
#endif

namespace {

struct OptionsCase {
    const char* name;
    QStringList args;      // "{out}" is the folder to write into
    int status;            // the tool's exit status
    QStringList written;   // files in {out} afterwards; empty: {out} is not made
    const char* complaint; // in the tool's error output; nullptr: none asked for
};

using lumiver::test::PrintTo;

class SnapshotOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(SnapshotOptions, WritesIntoTheFolderNamedWhereverTheOptionsStand) {
    const OptionsCase& c = GetParam();
    lumiver::test::TempDir work;
    ASSERT_TRUE(work.isValid());
    const QString out = work.path() + "/out";
    QStringList args;
    for (QString a : c.args)
        args << a.replace("{out}", out);

    // Run from a folder of its own: a folder named after an option would show there.
    QProcess tool;
    tool.setWorkingDirectory(work.path());
    tool.start(LUMIVER_SNAPSHOT, args);
    ASSERT_TRUE(tool.waitForFinished(60000)) << "lumiver-snapshot did not finish";
    const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(tool.exitCode(), c.status) << errors.toStdString();
    if (c.complaint) {
        EXPECT_TRUE(errors.contains(c.complaint)) << errors.toStdString();
    }

    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, c.written.isEmpty() ? QStringList() : QStringList{"out"})
        << "written beside the folder asked for";
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SnapshotOptions,
    ::testing::Values(
        OptionsCase{"RatioBeforeTheFolder",
                    {"--ratio", "2", "{out}"},
                    0,
                    {"main-copy-menu@2x.png", "main-quick-menu@2x.png", "splash@2x.png"},
                    nullptr},
        OptionsCase{"FolderBeforeTheRatio",
                    {"{out}", "--ratio", "2"},
                    0,
                    {"main-copy-menu@2x.png", "main-quick-menu@2x.png", "splash@2x.png"},
                    nullptr},
        OptionsCase{"UnknownOption", {"--scale", "2", "{out}"}, 2, {}, "unknown option '--scale'"},
        OptionsCase{"UnknownOptionAfterTheFolder", {"{out}", "-r"}, 2, {}, "unknown option '-r'"},
        OptionsCase{"RatioWithoutValue", {"{out}", "--ratio"}, 2, {}, "--ratio wants a value"},
        OptionsCase{"RatioNotANumber", {"--ratio", "two", "{out}"}, 2, {}, "positive number"},
        OptionsCase{"NoFolder", {"--ratio", "2"}, 2, {}, "no folder"},
        OptionsCase{"TwoFolders", {"{out}", "{out}2"}, 2, {}, "not also"}),
    lumiver::test::RowName());

} // namespace
