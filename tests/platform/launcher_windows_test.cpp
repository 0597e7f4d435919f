// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher on Windows: programs started with CreateProcessW in their
// folder, the argument read back exactly, batch files refused, the shell's
// open for documents. Windows only (run under Wine here).
#include "platform/system/child_processes_windows.h"
#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/folder_identity.h"
#include "platform/system/launch_line.h"
#include "platform/system/launcher.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <shellapi.h>

#include "support/fixtures.h"
#include "support/stand_ins.h"

namespace lumiver {
namespace {

constexpr int kLiveness = 20000; // ms; an upper bound for a child to run, not a speed goal

// What CommandLineToArgvW, which the started program reads its arguments
// with, makes of a command line.
QStringList readBack(const QString& line) {
    int count = 0;
    wchar_t** parts = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.utf16()), &count);
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::fromWCharArray(parts[i]));
    LocalFree(parts);
    return out;
}

struct ArgumentCase {
    const char* label;
    QString argument;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.label; }

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, ReadsBackAsTheProgramAndExactlyItsArgument) {
    const QString program = QStringLiteral("c:\\Games\\Jazz Jackrabbit 2 & Co\\JCS.exe");
    const QString line =
        launcher::commandLineFor(program, {GetParam().argument, QStringLiteral("next")});
    EXPECT_EQ(readBack(line), (QStringList{program, GetParam().argument, QStringLiteral("next")}))
        << qPrintable(line);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(ArgumentCase{"plain", QStringLiteral("castle1.j2l")},
                      ArgumentCase{"blanks", QStringLiteral("my best level.j2l")},
                      ArgumentCase{"tab", QStringLiteral("a\tb.j2l")},
                      ArgumentCase{"quote", QStringLiteral("say \"hi\".j2l")},
                      ArgumentCase{"backslashesBeforeQuote", QStringLiteral("a\\\\\"b")},
                      ArgumentCase{"trailingBackslash", QStringLiteral("folder with blank\\")},
                      ArgumentCase{"trailingBackslashes", QStringLiteral("x\\\\")},
                      ArgumentCase{"backslashesInside", QStringLiteral("a\\b\\\\c")},
                      ArgumentCase{"interpreterMarks", QStringLiteral("%PATH% ^& a | b & c.j2l")},
                      ArgumentCase{"apostrophes", QStringLiteral("it's 'quoted'.j2l")},
                      ArgumentCase{"nonAscii", QStringLiteral("ni\u00f1o \u30ec\u30d9\u30eb.j2l")},
                      ArgumentCase{"unpairedSurrogate", QString(QStringLiteral("a")) +
                                                            QChar(0xD800) +
                                                            QStringLiteral("b.j2l")},
                      ArgumentCase{"onlyBlank", QStringLiteral(" ")},
                      ArgumentCase{"empty", QString()}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) {
        return std::string(info.param.label);
    });

class LauncherWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = QDir::toNativeSeparators(tmp_.path());
        records_ = root_ + QStringLiteral("\\records");
        ASSERT_TRUE(QDir().mkpath(records_));
    }

    // A stand-in program (support/stand_ins.h) that records how it started.
    void standIn(const QString& path, const char* name, const QByteArray& after = {}) {
        ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf(u'\\'))));
        ASSERT_TRUE(test::writeStandIn(encodeName(path), name, encodeName(records_), after));
    }

    // Waits for the one start the case expects.
    test::ProgramRun theRun() {
        const std::vector<test::ProgramRun> runs = test::firstRuns(encodeName(records_), kLiveness);
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? test::ProgramRun{} : runs.front();
    }

    bool nothingStarted() {
        QTest::qWait(300);
        return test::takeRuns(encodeName(records_)).empty();
    }

    test::RecordingServices recorder_;
    test::TempDir tmp_;
    QString root_, records_;
};

// The game's folder and the level's name as players name them.
struct NamesCase {
    const char* label;
    QString folder;
    QString level;
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.label; }

class StartedInItsFolder : public LauncherWindowsTest,
                           public ::testing::WithParamInterface<NamesCase> {};

TEST_P(StartedInItsFolder, GetsTheLevelAsItsOneArgument) {
    const QString game = root_ + u'\\' + GetParam().folder;
    standIn(game + QStringLiteral("\\JCS.exe"), "JCS");

    const long task =
        launcher::launch(StartLine::of(game + QStringLiteral("\\JCS"), GetParam().level), 2);
    EXPECT_GT(task, 0);

    const test::ProgramRun run = theRun();
    EXPECT_EQ(run.name, "JCS");
    EXPECT_EQ(decodeName(run.folder)
                  .compare(decodeName(test::realPath(encodeName(game))), Qt::CaseInsensitive),
              0)
        << run.folder.constData();
    const QList<QByteArray> expected =
        GetParam().level.isEmpty() ? QList<QByteArray>{} : QList{encodeName(GetParam().level)};
    EXPECT_EQ(run.arguments, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, StartedInItsFolder,
    ::testing::Values(
        NamesCase{"plain", QStringLiteral("Jazz2"), QStringLiteral("castle1.j2l")},
        NamesCase{"blanksAndAmpersand", QStringLiteral("Jazz Jackrabbit 2 & Co"),
                  QStringLiteral("my best level.j2l")},
        NamesCase{"interpreterMarks", QStringLiteral("100% ^fun^"),
                  QStringLiteral("%PATH% ^& del x.j2l")},
        NamesCase{"apostrophes", QStringLiteral("Jazz's 'games'"), QStringLiteral("it's mine.j2l")},
        NamesCase{"nonAscii", QStringLiteral("Spi\u00e9le \u30b8\u30e3\u30ba"),
                  QStringLiteral("ni\u00f1o.j2l")},
        NamesCase{"trailingBlanks", QStringLiteral("Jazz2"), QStringLiteral("trailing.j2l  ")},
        NamesCase{"noLevel", QStringLiteral("Jazz2"), QString()}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.label); });

TEST_F(LauncherWindowsTest, TheProgramNameMatchesInAnyCase) {
    standIn(root_ + QStringLiteral("\\game\\JAZZ2.EXE"), "Jazz2");
    EXPECT_GT(
        launcher::launch(
            StartLine::of(root_ + QStringLiteral("\\game\\Jazz2"), QStringLiteral("a.j2l")), 2),
        0);
    EXPECT_EQ(theRun().name, "Jazz2");
}

// A batch file's interpreter would read the level's name as commands.
TEST_F(LauncherWindowsTest, ABatchFileIsNeverStarted) {
    const QString game = root_ + QStringLiteral("\\game");
    ASSERT_TRUE(QDir().mkpath(game));
    for (const char* name : {"JCS.bat", "Jazz2.cmd"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(test::writeFile(encodeName(game + u'\\' + QLatin1StringView(name)),
                                    "echo started > pwned.txt\r\n", 0644));
    }
    for (const char* program : {"JCS", "Jazz2", "JCS.bat"}) {
        SCOPED_TRACE(program);
        try {
            launcher::launch(StartLine::of(game + u'\\' + QLatin1StringView(program),
                                           QStringLiteral("a & echo x > pwned.txt")),
                             2);
            ADD_FAILURE() << "started";
        } catch (const Error& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).endsWith(": batch files are not started."))
                << e.what();
        }
    }
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(game + QStringLiteral("\\pwned.txt")));
}

TEST_F(LauncherWindowsTest, AProgramThatIsNotThereIsTold) {
    const QString game = root_ + QStringLiteral("\\game");
    ASSERT_TRUE(QDir().mkpath(game));
    ASSERT_TRUE(test::writeFile(encodeName(game + QStringLiteral("\\JCS")), "not a program", 0644));
    struct Case {
        QString item, ending;
    };
    for (const Case& c :
         {Case{game + QStringLiteral("\\Jazz2"), QStringLiteral(": no such program.")},
          Case{game + QStringLiteral("\\JCS"),
               QStringLiteral(": the file is not marked as a program.")},
          Case{root_ + QStringLiteral("\\gone\\JCS"), QStringLiteral(": no such program.")}}) {
        SCOPED_TRACE(c.item.toStdString());
        try {
            launcher::launch(StartLine::of(c.item, QStringLiteral("a.j2l")), 2);
            ADD_FAILURE() << "started";
        } catch (const Error& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).endsWith(c.ending)) << e.what();
        }
    }
    EXPECT_TRUE(nothingStarted());
}

TEST_F(LauncherWindowsTest, AFileThatIsNoProgramIsToldInOurWords) {
    const QString game = root_ + QStringLiteral("\\game");
    ASSERT_TRUE(QDir().mkpath(game));
    ASSERT_TRUE(test::writeFile(encodeName(game + QStringLiteral("\\JCS.exe")),
                                "MZ but nothing of a program", 0644));
    try {
        launcher::launch(StartLine::of(game + QStringLiteral("\\JCS"), QStringLiteral("a.j2l")), 2);
        ADD_FAILURE() << "started";
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  "Cannot start '" + isolatedName(game + QStringLiteral("\\JCS.exe")) +
                      "': it is not a program this Windows can run.");
    }
}

// The folder the lists read is the one the program starts in, or nothing starts.
TEST_F(LauncherWindowsTest, AnotherFolderUnderTheNameStartsNothing) {
    const QString game = root_ + QStringLiteral("\\game");
    standIn(game + QStringLiteral("\\JCS.exe"), "JCS");
    const FolderId shown = folderIdOf(game);
    ASSERT_TRUE(shown.known);
    ASSERT_TRUE(QDir().rename(game, root_ + QStringLiteral("\\moved")));
    standIn(game + QStringLiteral("\\JCS.exe"), "JCS");
    try {
        launcher::launch(StartLine::of(game + QStringLiteral("\\JCS"), QStringLiteral("a.j2l")), 2,
                         shown);
        ADD_FAILURE() << "started";
    } catch (const FileError& e) {
        EXPECT_EQ(e.failure(), FileFailure::FolderChanged) << e.what();
    }
    EXPECT_TRUE(nothingStarted());
    EXPECT_GT(
        launcher::launch(StartLine::of(game + QStringLiteral("\\JCS"), QStringLiteral("a.j2l")), 2,
                         folderIdOf(game)),
        0);
    EXPECT_EQ(theRun().name, "JCS");
}

TEST_F(LauncherWindowsTest, AProgramThatFailsAtOnceIsTold) {
    const QString game = root_ + QStringLiteral("\\game");
    standIn(game + QStringLiteral("\\JCS.exe"), "JCS", "exit 3");
    EXPECT_GT(
        launcher::launch(StartLine::of(game + QStringLiteral("\\JCS"), QStringLiteral("a.j2l")), 2),
        0);
    EXPECT_EQ(theRun().name, "JCS");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_.messages.isEmpty(); }, kLiveness));
    EXPECT_EQ(recorder_.messages.front(), "'" + isolatedName(game + QStringLiteral("\\JCS.exe")) +
                                              "' ended with exit status 3 right after it started.");
}

TEST_F(LauncherWindowsTest, ADocumentThatIsNotThereOrAnotherActionOpensNothing) {
    const QByteArray missing = encodeName(root_ + QStringLiteral("\\gone.j2b"));
    EXPECT_EQ(launcher::shellExecute(nullptr, nullptr, missing.constData(), nullptr, nullptr, 1),
              2);
    const QByteArray music = encodeName(root_ + QStringLiteral("\\tune.j2b"));
    ASSERT_TRUE(test::writeFile(music, "MUSE", 0644));
    EXPECT_EQ(launcher::shellExecute(nullptr, "print", music.constData(), nullptr, nullptr, 1), 31);
    EXPECT_TRUE(recorder_.messages.isEmpty());
}

// No program is associated with the game's music in a fresh system.
TEST_F(LauncherWindowsTest, MusicWithNoPlayerIsToldAsOnLinux) {
    const QString music = root_ + QStringLiteral("\\tune.j2b");
    ASSERT_TRUE(test::writeFile(encodeName(music), "MUSE\xde\xad\xbe\xaf", 0644));
    EXPECT_GT(launcher::shellExecute(nullptr, nullptr, encodeName(music).constData(), nullptr,
                                     nullptr, 1),
              32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_.messages.isEmpty(); }, kLiveness));
    EXPECT_EQ(recorder_.messages.front(), "Cannot open '" + isolatedName(music) +
                                              "': no player for this music file is set up on "
                                              "this desktop.");
}

} // namespace
} // namespace lumiver
