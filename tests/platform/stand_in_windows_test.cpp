// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: the stand-in that the launch tests read (support/stand_ins.h)
// records exactly what it was given, so that their checks of quoting and
// working folders rest on what Windows really passed.

#include <QProcess>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/processes.h"
#include "support/raw_files.h"
#include "support/stand_ins.h"

namespace lumiver {
namespace {

struct ArgumentCase {
    const char* name;
    QString argument;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class StandInRecords : public ::testing::TestWithParam<ArgumentCase> {
protected:
    test::TempDir root;
    QByteArray records = QFile::encodeName(root.path()) + "/records";
    // A folder whose name needs quoting in every way a name can.
    QByteArray game = QFile::encodeName(root.path()) + "/" + encodeName(u"Jazz & ^%' Dürer"_qs);
};

TEST_P(StandInRecords, TheArgumentTheWorkingFolderAndTheCommandLine) {
    ASSERT_TRUE(test::makeFolder(records));
    ASSERT_TRUE(test::makeFolder(game));
    const QByteArray program = game + "/" + test::programFile("JCS");
    ASSERT_TRUE(
        test::writeStandIn(program, "JCS", records, "mark " + records + "/done.$$\nexit 3"));

    QProcess p;
    p.setProgram(decodeName(program));
    p.setArguments({GetParam().argument});
    p.setWorkingDirectory(decodeName(game));
    p.start();
    ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
    EXPECT_EQ(p.exitCode(), 3);

    const std::vector<test::ProgramRun> runs = test::takeRuns(records);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, "JCS");
    EXPECT_EQ(runs[0].folder, test::realPath(game));
    ASSERT_EQ(runs[0].arguments.size(), 1);
    EXPECT_EQ(runs[0].arguments[0], encodeName(GetParam().argument));
    EXPECT_TRUE(runs[0].commandLine.contains("JCS.exe")) << runs[0].commandLine.constData();
    // Its steps ran after the record.
    EXPECT_TRUE(test::entryExists(records + "/done." + QByteArray::number(qint64(runs[0].pid))));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StandInRecords,
    ::testing::Values(ArgumentCase{"Plain", u"castle1.j2l"_qs},
                      ArgumentCase{"Blank", u"castle 1.j2l"_qs},
                      ArgumentCase{"ShellCharacters", u"a&b^c%PATH%d'e.j2l"_qs},
                      ArgumentCase{"NonAscii", u"Dürer Ωmega 城.j2l"_qs},
                      ArgumentCase{"QuoteAndBackslashes", u"a\\\"b c\\\\"_qs},
                      ArgumentCase{"Empty", QString()},
                      ArgumentCase{"UnpairedSurrogate", u"a"_qs + QChar(0xD800) + u"b.j2l"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// The support's list of started programs (support/processes.h) sees a
// running stand-in and no longer once it ended; before it, none, even where
// showing a window made Wine start its desktop as this process's child.
TEST(StandInProcess, IsAChildWhileItRunsAndGoneOnceItEnded) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(test::describe(test::childProcesses()), "");
    test::TempDir root;
    const QByteArray folder = QFile::encodeName(root.path());
    ASSERT_TRUE(test::makeFolder(folder + "/records"));
    const QByteArray program = folder + "/" + test::programFile("Jazz2");
    ASSERT_TRUE(test::writeStandIn(program, "Jazz2", folder + "/records", "sleep 3000"));
    QProcess p;
    p.start(decodeName(program), {});
    ASSERT_TRUE(p.waitForStarted(60000)) << p.errorString().toStdString();
    const std::vector<test::ChildProcess> running = test::childProcesses();
    ASSERT_EQ(running.size(), 1u) << test::describe(running);
    EXPECT_EQ(qint64(running[0].pid), p.processId());
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(test::childrenGoneWithin(20000)) << test::describe(test::childProcesses());
    EXPECT_TRUE(test::zombieChildren().empty());
}

} // namespace
} // namespace lumiver
