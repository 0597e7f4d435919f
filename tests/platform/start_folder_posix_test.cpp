// SPDX-License-Identifier: GPL-3.0-or-later
// A program started in a folder it cannot read says so once, and shows what
// it can. POSIX only: a chain of folders deeper than PATH_MAX entered step by
// step, and a folder closed by its mode bits (Windows cannot make a working
// folder of a path longer than it can name). The readable folder, on both,
// is in start_folder_test.

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/directory_reader.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/unprivileged.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

const std::string kPart(200, 'd');

// A chain of folders deeper than the system can name as one path, entered
// one step at a time; removed again the same way.
class DeepFolder {
public:
    explicit DeepFolder(const QByteArray& root) {
        back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(::chdir(root.constData()), 0);
        for (; depth_ < 25; ++depth_) {
            EXPECT_EQ(::mkdir(kPart.c_str(), 0755), 0) << std::strerror(errno);
            EXPECT_EQ(::chdir(kPart.c_str()), 0) << std::strerror(errno);
        }
    }
    ~DeepFolder() {
        for (; depth_ > 0; --depth_) {
            ::chdir("..");
            ::rmdir(kPart.c_str());
        }
        ::fchdir(back_);
        ::close(back_);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

private:
    int back_ = -1;
    int depth_ = 0;
};

// First in this file: the program reads its working folder once, and this
// case must be the one that decides it.
TEST(StartFolder, DeeperThanPathMaxIsSaidOnceAndTheListsStayEmpty) {
    test::GameFolder top;
    test::RecordingServices recorder;
    const DeepFolder deep(top.nativePath());

    Form1& form = test::showForm1();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(recorder.messages.size(), 1) << recorder.messages.join("|").toStdString();
    const QString message = recorder.messages.front();
    EXPECT_TRUE(message.startsWith("The folder the program was started in, '"))
        << message.toStdString();
    EXPECT_TRUE(
        message.endsWith("', cannot be read: " + QString(std::strerror(ENAMETOOLONG)) + "."))
        << message.toStdString();
    for (FileListBox* list : {&form.Level, &form.Music, &form.Tileset})
        EXPECT_EQ(list->listCount(), 0);
    for (Label* count : {&form.LevelCount, &form.MusicCount, &form.TileCount})
        EXPECT_EQ(count->caption(), "0");
}

struct ProblemCase {
    const char* name;
    enum { Deep, Locked } folder;
    const char* says;
    int reason;
};

using test::PrintTo;

class PosixWorkingFolderProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(PosixWorkingFolderProblem, NamesTheReason) {
    const ProblemCase& c = GetParam();
    if (c.folder == ProblemCase::Locked)
        LUMIVER_RUN_UNPRIVILEGED();
    test::GameFolder top;
    const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString problem;
    if (c.folder == ProblemCase::Deep) {
        const DeepFolder deep(top.nativePath());
        problem = workingFolderProblem();
    } else {
        const QByteArray locked = top.addFolder("locked");
        ASSERT_EQ(::chdir(locked.constData()), 0);
        ::chmod(locked.constData(), 0);
        problem = workingFolderProblem();
        ::chmod(locked.constData(), 0755);
    }
    ::fchdir(back);
    ::close(back);

    EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(std::strerror(c.reason))) << problem.toStdString();
}

const ProblemCase kProblems[] = {
    {"DeeperThanPathMax", ProblemCase::Deep, "cannot be read", ENAMETOOLONG},
    {"NoPermissionByModeBits", ProblemCase::Locked, "cannot be read", EACCES},
};

INSTANTIATE_TEST_SUITE_P(Folders, PosixWorkingFolderProblem, ::testing::ValuesIn(kProblems),
                         test::RowName());

} // namespace
} // namespace lumiver
