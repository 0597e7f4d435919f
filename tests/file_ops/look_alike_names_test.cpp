#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/file_names.h"
#include "support/fixtures.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::entriesOf;
using test::readBytes;

// Level names that look alike when shown plainly, in one folder together,
// each with the text the window shows for it.
struct LookAlike {
    const char* name;
    QByteArray bytes;
    const char* shown;
};

const LookAlike kLookAlikes[] = {
    {"RightToLeftOverride", "x\xe2\x80\xaegnp.j2l", "x\\u{202E}gnp.j2l"},
    {"LeftToRightIsolate",
     "a\xe2\x81\xa6"
     "b.j2l",
     "a\\u{2066}b.j2l"},
    {"ZeroWidthSpace",
     "a\xe2\x80\x8b"
     "b.j2l",
     "a\\u{200B}b.j2l"},
    {"ByteOrderMark",
     "\xef\xbb\xbf"
     "ab.j2l",
     "\\u{FEFF}ab.j2l"},
    {"Joined", "ab.j2l", "ab.j2l"},
    {"Blank", "b c.j2l", "b c.j2l"},
    {"Newline", "b\nc.j2l", "b\\nc.j2l"},
    {"Tab", "b\tc.j2l", "b\\tc.j2l"},
    {"BackslashAndN", "b\\nc.j2l", "b\\\\nc.j2l"},
    {"Escape",
     "b\x1b"
     "c.j2l",
     "b\\x1bc.j2l"},
    {"Delete",
     "b\x7f"
     "c.j2l",
     "b\\x7fc.j2l"},
    {"ByteNotUtf8", "caf\xe9.j2l", "caf\\xe9.j2l"},
    {"RealReplacementCharacter", "caf\xef\xbf\xbd.j2l", "caf\xef\xbf\xbd.j2l"},
};

constexpr int kCount = int(std::size(kLookAlikes));

// Every case works in a folder of its own, opened with a real double-click
// in the source list from one game folder that the process starts in (the
// program reads its current directory once), and has a trash of its own.
class LookAlikeFolder : public ::testing::Test {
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
        static int cases = 0;
        caseName = "case" + QByteArray::number(++cases);
        folder = games().addFolder(caseName);
        int size = 100;
        for (const LookAlike& l : kLookAlikes)
            test::addFileAt(folder, l.bytes, size++);
    }
    void TearDown() override {
        if (Form1* form = Form1::existing())
            form->discard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (saved)
            ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    Form1& show() {
        Form1& form = test::showForm1();
        test::openEntry(form.Dir1, decodeName(caseName));
        EXPECT_EQ(form.Text4.text(), decodeName(folder) + "/");
        return form;
    }

    // What the level list shows on the row of the file named `name`.
    static QString rowText(FileListBox& list, const QString& name) {
        auto* view = static_cast<QListView*>(list.widget());
        for (int r = 0; r < list.listCount(); ++r) {
            if (list.list(r) == name)
                return view->model()->index(r, 0).data().toString();
        }
        return "<not listed>";
    }

    static QString boxText(const TextBox& box) {
        return static_cast<QLineEdit*>(box.widget())->text();
    }

    test::TempDir dataHome;
    std::optional<std::string> saved;
    QByteArray caseName, folder;
};

class LookAlikeNames : public LookAlikeFolder, public ::testing::WithParamInterface<LookAlike> {};

TEST_P(LookAlikeNames, EachShowsAsItselfAndDeletingItRemovesExactlyIt) {
    const LookAlike& l = GetParam();
    const QString name = decodeName(l.bytes);
    test::RecordingServices recorder;
    Form1& form = show();
    ASSERT_EQ(form.Level.listCount(), kCount);
    QSet<QString> rows;
    for (int r = 0; r < kCount; ++r)
        rows.insert(rowText(form.Level, form.Level.list(r)));
    EXPECT_EQ(rows.size(), kCount) << "two names show alike in the list";

    test::clickEntry(form.Level, name);

    EXPECT_EQ(rowText(form.Level, name), QString(l.shown));
    EXPECT_EQ(boxText(form.LevelName), QString(l.shown));
    EXPECT_EQ(form.LevelName.text(), name); // the name itself, for acting on

    test::moveTo(form.Label8);
    test::clickOn(form.Label8);

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    std::vector<QByteArray> expected;
    for (const LookAlike& other : kLookAlikes) {
        if (other.bytes != l.bytes)
            expected.push_back(other.bytes);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(folder), expected);
    EXPECT_EQ(form.Level.listCount(), kCount - 1);
    EXPECT_EQ(form.LevelCount.caption(), QString::number(kCount - 1));
    const QByteArray trash = QFile::encodeName(dataHome.path()) + "/Trash/files";
    EXPECT_EQ(entriesOf(trash), std::vector<QByteArray>{l.bytes});
}

INSTANTIATE_TEST_SUITE_P(Names, LookAlikeNames, ::testing::ValuesIn(kLookAlikes),
                         [](const auto& info) { return std::string(info.param.name); });

const QChar kIsolate(0x2068), kPop(0x2069);

// A name in a message stands in place: it cannot turn the sentence around it.
TEST_F(LookAlikeFolder, TheCopiedMessageShowsTheNameInPlace) {
    const LookAlike& l = kLookAlikes[0];
    ASSERT_EQ(::mkdir((folder + "/dest").constData(), 0755), 0);
    Form1& form = show();
    test::chooseMenu(form, "Copy Menu");
    test::openEntry(form.Dir2, decodeName(caseName));
    test::openEntry(form.Dir2, "dest");
    ASSERT_EQ(form.Text1.text(), decodeName(folder) + "/dest/");
    test::clickEntry(form.Level, decodeName(l.bytes));
    QString seen;
    test::answerNextMessageBox(&seen);

    test::moveTo(form.Label20);
    test::clickOn(form.Label20);

    EXPECT_FALSE(seen.contains(QChar(0x202E))) << seen.toStdString();
    EXPECT_TRUE(seen.startsWith("File ")) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QString(l.shown))) << seen.toStdString();
    EXPECT_TRUE(seen.endsWith(" was copied successfully.")) << seen.toStdString();
    EXPECT_EQ(readBytes(folder + "/dest/" + l.bytes), readBytes(folder + "/" + l.bytes));
}

TEST_F(LookAlikeFolder, AFailedDeletionNamesTheFileIsolatedAndAsShown) {
    const LookAlike& l = kLookAlikes[0];
    Form1& form = show();
    test::clickEntry(form.Level, decodeName(l.bytes));
    ASSERT_EQ(::unlink((folder + "/" + l.bytes).constData()), 0);
    QString seen;
    test::answerNextMessageBox(&seen);

    test::moveTo(form.Label8);
    test::clickOn(form.Label8);

    const QString path = decodeName(folder) + "/" + QString(l.shown);
    EXPECT_TRUE(seen.contains(QString("'") + kIsolate + path + kPop + "'")) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QChar(0x202E))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(std::strerror(ENOENT))) << seen.toStdString();
    EXPECT_EQ(form.Level.listCount(), kCount - 1);
}

} // namespace
} // namespace lumiver
