#include <QApplication>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/file_names.h"
#include "support/fixtures.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::entriesOf;
using test::readBytes;

// Every case works in a folder of its own, opened with a real double-click
// in the source list from one game folder that the process starts in (the
// program reads its current directory once), and has a trash of its own.
class DeletingToTrash : public ::testing::Test {
protected:
    static test::GameFolder& games() {
        static test::GameFolder folder;
        static const bool entered = (test::enterFolder(folder.nativePath()), true);
        (void)entered;
        return folder;
    }

    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            saved = value;
        ::setenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()).constData(), 1);
        const QByteArray name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folderName = decodeName(name);
        folder = games().addFolder(name);
        test::addFileAt(folder, "castle1.j2l", 1500);
        test::addFileAt(folder, "castle2.j2l", 2500);
        test::addFileAt(folder, "boss.mod", 700);
    }
    void TearDown() override {
        // The next case opens a window of its own.
        if (Form1* form = Form1::existing())
            form->discard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (saved)
            ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // The window, showing this case's folder.
    Form1& show() {
        Form1& form = test::showForm1();
        test::openEntry(form.Dir1, folderName);
        EXPECT_EQ(form.Text4.text(), decodeName(folder) + "/");
        return form;
    }

    bool exists(const QByteArray& name) const {
        struct stat st {};
        return ::lstat((folder + "/" + name).constData(), &st) == 0;
    }

    QByteArray trash() const { return QFile::encodeName(dataHome.path()) + "/Trash"; }

    // Selects a level with a real click and deletes it with a real click on
    // "Delete Level".
    void deleteLevel(Form1& form, const QString& name) {
        test::clickEntry(form.Level, name);
        ASSERT_EQ(form.LevelName.text(), name);
        test::moveTo(form.Label8);
        test::clickOn(form.Label8);
    }

    test::TempDir dataHome;
    std::optional<std::string> saved;
    QString folderName;
    QByteArray folder;
    test::RecordingServices recorder;
};

TEST_F(DeletingToTrash, TheDeletedLevelLeavesTheListAndWaitsInTheTrash) {
    const test::FileBytes bytes = readBytes(folder + "/castle1.j2l");
    Form1& form = show();
    ASSERT_EQ(form.LevelCount.caption(), "2");

    deleteLevel(form, "castle1.j2l");

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(form.Level.listCount(), 1);
    EXPECT_EQ(form.Level.list(0), "castle2.j2l");
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(form.Label15.caption(), "");
    EXPECT_FALSE(exists("castle1.j2l"));
    EXPECT_EQ(readBytes(trash() + "/files/castle1.j2l"), bytes);
    const test::FileBytes info = readBytes(trash() + "/info/castle1.j2l.trashinfo");
    EXPECT_TRUE(info.bytes.startsWith("[Trash Info]\nPath=")) << info.bytes.constData();
    EXPECT_TRUE(info.bytes.contains("/castle1.j2l\nDeletionDate=")) << info.bytes.constData();
    EXPECT_TRUE(exists("castle2.j2l"));
    EXPECT_TRUE(exists("boss.mod"));
}

TEST_F(DeletingToTrash, ALevelOfTheSameNameDeletedFromAnotherFolderDoesNotReplaceTheFirst) {
    const test::FileBytes first = readBytes(folder + "/castle1.j2l");
    const QByteArray other = folder + "/other";
    ASSERT_EQ(::mkdir(other.constData(), 0755), 0);
    test::addFileAt(other, "castle1.j2l", 999);
    const test::FileBytes second = readBytes(other + "/castle1.j2l");
    Form1& form = show();
    deleteLevel(form, "castle1.j2l");
    test::openEntry(form.Dir1, "other");
    ASSERT_EQ(form.LevelCount.caption(), "1");

    deleteLevel(form, "castle1.j2l");

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(form.LevelCount.caption(), "0");
    EXPECT_EQ(entriesOf(other), std::vector<QByteArray>{});
    EXPECT_EQ(readBytes(trash() + "/files/castle1.j2l"), first);
    EXPECT_EQ(readBytes(trash() + "/files/castle1.2.j2l"), second);
    EXPECT_EQ(entriesOf(trash() + "/info"),
              (std::vector<QByteArray>{"castle1.2.j2l.trashinfo", "castle1.j2l.trashinfo"}));
    const test::FileBytes info = readBytes(trash() + "/info/castle1.2.j2l.trashinfo");
    EXPECT_TRUE(info.bytes.contains("/other/castle1.j2l\n")) << info.bytes.constData();
}

// A medium whose trash cannot be made: the level is removed, and for the
// window it is gone just the same.
TEST_F(DeletingToTrash, OnAMediumWithoutAUsableTrashTheLevelIsRemovedAllTheSame) {
    const QByteArray medium = folder + "/medium";
    ASSERT_EQ(::mkdir(medium.constData(), 0755), 0);
    test::TmpfsMount mount(medium, "size=1m");
    if (!mount.ok())
        GTEST_SKIP() << mount.why();
    test::addFileAt(medium, ".Trash-0", 3); // a file where the trash would go
    test::addFileAt(medium, "castle1.j2l", 300);
    test::addFileAt(medium, "castle9.j2l", 300);
    Form1& form = show();
    test::openEntry(form.Dir1, "medium");
    ASSERT_EQ(form.Text4.text(), decodeName(medium) + "/");
    ASSERT_EQ(form.LevelCount.caption(), "2");

    deleteLevel(form, "castle1.j2l");

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(form.Level.listCount(), 1);
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(entriesOf(medium), (std::vector<QByteArray>{".Trash-0", "castle9.j2l"}));
    EXPECT_EQ(entriesOf(trash() + "/files"), std::vector<QByteArray>{});
}

} // namespace
} // namespace lumiver
