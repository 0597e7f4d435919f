// SPDX-License-Identifier: GPL-3.0-or-later
// Folders and files dropped on the main window from a file manager, as the
// window system delivers a drop: a drag entering the window, moving over a
// control and dropped there, carrying a URI list of file:// addresses.

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "source_pane/selection_details.h"
#include "support/fixtures.h"
#include "support/raw_files.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {
namespace {

constexpr Qt::DropActions kFileManager = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Drags `uriList` over the middle of `over` and drops it there; the action
// the window took, or IgnoreAction when it refused the drop.
Qt::DropAction dropOn(Form1& form, const Control& over, const QByteArray& uriList,
                      Qt::DropActions offered = kFileManager) {
    QWindow* window = form.topLevel()->windowHandle();
    const QPoint at = over.widget()->mapTo(form.topLevel(), over.widget()->rect().center());
    QMimeData mime;
    mime.setData("text/uri-list", uriList);
    mime.setData("text/plain", uriList);
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(window, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(at, offered, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// A path given as bytes as it stands in a file:// address: percent-encoded,
// and from "/" (on Windows before the drive, "/c:/...").
QByteArray urlPath(const QByteArray& path) {
    const QByteArray encoded = path.toPercentEncoding("/:");
    return encoded.startsWith('/') ? encoded : "/" + encoded;
}

// The file:// address of a path given as bytes, as a file manager writes it.
QByteArray fileUrl(const QByteArray& path) { return "file://" + urlPath(path) + "\r\n"; }

// A folder as the directory list holds it, and as its text box shows it.
QString listed(const QByteArray& folder) { return normalizeDirectory(decodeName(folder)); }
QString shown(const QByteArray& folder) { return listed(folder) + kSeparator; }

// Runs the event loop until the window's handler for the drop has run.
void settle(const std::function<bool()>& done) { EXPECT_TRUE(QTest::qWaitFor(done, 10000)); }

class DropTest : public test::CaseFolderWithTrash {
protected:
    void SetUp() override {
        CaseFolderWithTrash::SetUp();
        episode = folder + "/Episode 1";
        ASSERT_TRUE(test::makeFolder(episode));
        test::addFileAt(episode, "castle1.j2l", 4321);
        test::addFileAt(episode, "castle2.j2l", 10);
        test::addFileAt(episode, "boss.it", 55);
        test::addFileAt(episode, "readme.txt", 5);
    }

    QByteArray episode;
    test::RecordingServices recorder;
};

TEST_F(DropTest, AFolderOpensAsADoubleClickInDir1Would) {
    Form1& form = show();
    EXPECT_EQ(dropOn(form, form.Level, fileUrl(episode)), Qt::CopyAction);
    settle([&] { return form.Dir1.path() == listed(episode); });
    EXPECT_EQ(form.Text4.text(), shown(episode));
    EXPECT_EQ(form.LevelCount.caption(), "2");
    EXPECT_EQ(form.MusicCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
}

// A game file opens its folder and is then selected in its kind's list as a
// click on it would select it: name box and size.
struct DroppedFile {
    const char* row;
    const char* name;
    Kind kind;
    qint64 size;
};

void PrintTo(const DroppedFile& d, std::ostream* os) { *os << d.row; }

class DroppedFileTest : public DropTest, public ::testing::WithParamInterface<DroppedFile> {};

TEST_P(DroppedFileTest, OpensItsFolderWithTheFileSelected) {
    const DroppedFile& d = GetParam();
    Form1& form = show();
    test::chooseMenu(form, "Copy Menu");
    EXPECT_EQ(dropOn(form, form.Dir2, fileUrl(episode + "/" + d.name)), Qt::CopyAction);
    const KindGroup& group = kindGroup(d.kind);
    settle([&] { return (form.*group.name).text() == d.name; });
    EXPECT_EQ(form.Dir1.path(), listed(episode));
    EXPECT_EQ((form.*group.list).fileName(), d.name);
    EXPECT_EQ((form.*group.size).caption(), sizeText(d.size));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DroppedFileTest,
                         ::testing::Values(DroppedFile{"Level", "castle1.j2l", Kind::Level, 4321},
                                           DroppedFile{"Music", "boss.it", Kind::Music, 55}),
                         [](const auto& info) { return std::string(info.param.row); });

TEST_F(DropTest, AnotherFileOpensItsFolderWithNothingSelected) {
    Form1& form = show();
    EXPECT_EQ(dropOn(form, form.Text2, fileUrl(episode + "/readme.txt")), Qt::CopyAction);
    settle([&] { return form.Dir1.path() == listed(episode); });
    for (const KindGroup& group : kKinds)
        EXPECT_EQ((form.*group.name).text(), "");
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
}

// The address's bytes name the folder, not a decoded copy of them: of two
// folders whose names decode alike, the one dropped opens.
TEST_F(DropTest, ANameThatIsNotUtf8OpensThatVeryFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "a name of bytes that are not UTF-8 exists on POSIX file systems alone";
#endif
    const QByteArray latin1 = folder + "/caf\xe9";
    const QByteArray utf8 = folder + "/caf\xc3\xa9";
    for (const QByteArray& dir : {latin1, utf8})
        ASSERT_TRUE(test::makeFolder(dir));
    test::addFileAt(latin1, "one.j2l", 1);
    for (const char* level : {"two.j2l", "three.j2l", "four.j2l"})
        test::addFileAt(utf8, level, 1);
    Form1& form = show();
    EXPECT_EQ(dropOn(form, form.Level, fileUrl(latin1)), Qt::CopyAction);
    settle([&] { return form.Dir1.path() == listed(latin1); });
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.Level.list(0), "one.j2l");
}

// What the window never takes: a drag that offers only to move the file (the
// file manager would remove it afterwards), an address of another machine
// or not a file at all. Nothing changes.
struct RefusedDrop {
    const char* row;
    QByteArray uriList;
    Qt::DropActions offered;
};

void PrintTo(const RefusedDrop& r, std::ostream* os) { *os << r.row; }

class RefusedDropTest : public DropTest, public ::testing::WithParamInterface<RefusedDrop> {};

TEST_P(RefusedDropTest, IsRefusedAndChangesNothing) {
    const RefusedDrop& r = GetParam();
    Form1& form = show();
    const QByteArray list = QByteArray(r.uriList).replace("EPISODE", urlPath(episode));
    EXPECT_EQ(dropOn(form, form.Level, list, r.offered), Qt::IgnoreAction);
    QTest::qWait(0);
    EXPECT_EQ(form.Dir1.path(), listed(folder));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Drops, RefusedDropTest,
    ::testing::Values(
        RefusedDrop{"OnlyAMoveOffered", "file://EPISODE\r\n", Qt::MoveAction},
        RefusedDrop{"AnotherMachinesFile", "file://elsewhere.example/srv\r\n", kFileManager},
        RefusedDrop{"AWebAddress", "https://www.jazz2online.com/\r\n", kFileManager},
        RefusedDrop{"ANulInTheName", "file://EPISODE%00/castle1.j2l\r\n", kFileManager},
        RefusedDrop{"NoAddressAtAll", "# a comment only\r\n", kFileManager}),
    [](const auto& info) { return std::string(info.param.row); });

// Of several addresses the first local file counts.
TEST_F(DropTest, TheFirstLocalFileOfSeveralCounts) {
    Form1& form = show();
    const QByteArray list =
        "https://www.jazz2online.com/\r\n" + fileUrl(episode) + fileUrl(folder + "/elsewhere");
    EXPECT_EQ(dropOn(form, form.Level, list), Qt::CopyAction);
    settle([&] { return form.Dir1.path() == listed(episode); });
}

// A folder that cannot be opened is told, as a double-click on it tells it,
// and the lists stay where they were.
TEST_F(DropTest, AFolderThatIsGoneIsToldAndNothingChanges) {
    Form1& form = show();
    EXPECT_EQ(dropOn(form, form.Level, fileUrl(folder + "/gone")), Qt::CopyAction);
    settle([&] { return !recorder.messages.isEmpty(); });
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].contains("No such file or directory"))
        << recorder.messages[0].toStdString();
    EXPECT_EQ(form.Dir1.path(), listed(folder));
}

} // namespace
} // namespace lumiver
