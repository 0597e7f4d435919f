// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/error.h"
#include "platform/system/trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/tmpfs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver {
namespace {

using test::addFileAt;
using test::entriesOf;
using test::readBytes;

// The check uses lstat, so a dangling link counts as present. An lstat failure of whatever kind
// reads as absent.
bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// readlink adds no terminating NUL, so the length it returns decides how many bytes are kept.
// Failure gives an empty array.
QByteArray linkText(const QByteArray& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

// For "/h/data/Trash" this gives "/h/data", without the slash at the end.
QByteArray parentOf(const QByteArray& path) { return path.left(path.lastIndexOf('/')); }

// A refusal as plain text: the marks that isolate its names left out.
std::string plainText(const QString& text) {
    // The tests search for runs such as "/.Trash-0' is a link", which span the end of a quoted
    // name. A mark left between the name and the quote would make the search miss. The removal
    // works in place, hence the copy.
    QString plain = text;
    plain.remove(QChar(0x2068)).remove(QChar(0x2069));
    return plain.toStdString();
}

// The result holds the file type as well as the permission bits, so callers can use S_ISLNK and
// S_ISDIR on it or mask it with 07777. A link reports itself, not its target. A missing path gives
// 0, which is neither a link nor a folder.
mode_t modeOf(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode : 0;
}

// The real path of a temporary folder: what the trash records.
QByteArray realPath(const QByteArray& path) {
    // Given a null buffer, realpath allocates the result, which is why it is freed below. On
    // failure the path comes back as it was given, and freeing null does nothing.
    char* real = ::realpath(path.constData(), nullptr);
    const QByteArray out = real ? QByteArray(real) : path;
    std::free(real);
    return out;
}

// Local time in whole seconds, in the same fixed-width layout as DeletionDate, so comparing two of
// these texts as strings also compares them in time.
QString now() { return QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss"); }

// A .trashinfo file read back: its lines and the two keys a restorer needs.
struct TrashInfo {
    QList<QByteArray> lines;
    QByteArray path; // as written, percent-encoded
    QString date;
};

// A file that cannot be read is recorded as a failure but does not stop the test; the checks that
// follow then see the missing keys. Splitting on newlines leaves an empty last line when the file
// ends in one.
TrashInfo readInfo(const QByteArray& file) {
    TrashInfo info;
    const test::FileBytes bytes = readBytes(file);
    EXPECT_TRUE(bytes.readable) << file.constData();
    info.lines = bytes.bytes.split('\n');
    // The numbers 5 and 13 below are the lengths of "Path=" and "DeletionDate=". Should a key
    // occur twice, the later line wins.
    for (const QByteArray& line : info.lines) {
        if (line.startsWith("Path="))
            info.path = line.mid(5);
        else if (line.startsWith("DeletionDate="))
            info.date = QString::fromLatin1(line.mid(13));
    }
    return info;
}

// A restorer's view: the info file is well formed, its Path decodes to the
// entry's original bytes, and the date is the local time of the deletion.
void expectInfo(const QByteArray& infoFile, const QByteArray& originalPath, const QString& from,
                const QString& to) {
    // Several tests call this helper, so the trace says which info file a failure belongs to.
    SCOPED_TRACE(infoFile.constData());
    const TrashInfo info = readInfo(infoFile);
    // Three lines are the header, the path and the date. The fatal form guards the access to the
    // first line below; it leaves only this helper, and the calling test goes on.
    ASSERT_GE(info.lines.size(), 3);
    EXPECT_EQ(info.lines[0], "[Trash Info]");
    EXPECT_EQ(QByteArray::fromPercentEncoding(info.path), originalPath);
    // Every byte that is not a plain letter, digit or "-._~/" is encoded.
    EXPECT_EQ(info.path, originalPath.toPercentEncoding("/"));
    // The shape is checked before the range because the string comparisons below order times
    // correctly only when both sides have this layout.
    static const QRegularExpression format("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(format.match(info.date).hasMatch()) << info.date.toStdString();
    // Both bounds are inclusive: the times have whole seconds, so a deletion within one second has
    // the same text for its start, its date and its end.
    EXPECT_GE(info.date, from);
    EXPECT_LE(info.date, to);
}

// Saves an environment variable and puts it back.
class EnvironmentVariable {
public:
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // the variable is changed.
    explicit EnvironmentVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            saved_ = value;
    }
    // A variable that was unset is unset again, not set to an empty text, so later tests in the
    // same process find the environment as it was.
    ~EnvironmentVariable() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const QByteArray& value) { ::setenv(name_, value.constData(), 1); }
    void unset() { ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the fixture passes string
    // literals.
    const char* name_;
    // No value means that the variable was unset, which is different from a variable that was set
    // but empty.
    std::optional<std::string> saved_;
};

// A home of its own for every test, and a game folder beside it on the same
// file system.
class TrashTest : public ::testing::Test {
protected:
    // Both variables point into the temporary home before a test body runs, so a deletion in a
    // test does not reach the trash of the user who runs it.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid() && games_.isValid());
        // The paths are resolved first because the tests compare them byte for byte with the
        // recorded Path, and the temporary folder may itself be reached through a link.
        homePath = realPath(QFile::encodeName(home_.path()));
        gamesPath = realPath(QFile::encodeName(games_.path()));
        homeVar.set(homePath);
        // The data folder is only named here, not made. Tests that put something in the trash's
        // place beforehand have to make it themselves.
        dataVar.set(homePath + "/data");
    }

    // This holds only while XDG_DATA_HOME is as SetUp left it. The HomeTrash cases change the
    // variable and work out the place on their own.
    QByteArray homeTrash() const { return homePath + "/data/Trash"; }

    // Deletes through the path form, as the file services call it.
    TrashResult trashPath(const QByteArray& path) {
        // An exception is recorded as a failure and the default result is returned. Tests that
        // expect an Error therefore call moveToTrash directly.
        TrashResult result;
        EXPECT_NO_THROW(result = trash::moveToTrash(path)) << path.constData();
        return result;
    }
    // Checking the refusal here puts its text in the output when a deletion that should succeed
    // does not.
    bool trashed(const QByteArray& path) {
        const TrashResult result = trashPath(path);
        EXPECT_EQ(result.refusal, "") << path.constData();
        return result.trashed;
    }

    // Members are destroyed in reverse order, so the temporary folders declared below go first and
    // the variables are restored after them. The old values are saved at construction, before
    // SetUp changes them.
    EnvironmentVariable homeVar{"HOME"}, dataVar{"XDG_DATA_HOME"};
    QByteArray homePath, gamesPath;

private:
    test::TempDir home_, games_;
};

// ------------------------------------------------------------ the home trash

struct HomeCase {
    const char* name;
    // What XDG_DATA_HOME holds (relative to the home for a leading "~"),
    // or nullptr for unset; and where the trash is then, relative to the home.
    const char* dataHome;
    // It begins with a slash because it is appended directly to the home path.
    const char* trashUnderHome;
};

// Only an absolute data folder counts. Unset, empty and relative values all lead to .local/share
// under HOME.
const HomeCase kHomeCases[] = {
    {"DataHomeSet", "~/data", "/data/Trash"},
    {"DataHomeUnset", nullptr, "/.local/share/Trash"},
    {"DataHomeEmpty", "", "/.local/share/Trash"},
    {"DataHomeRelativeIsIgnored", "relative/data", "/.local/share/Trash"},
};

class HomeTrash : public TrashTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeTrash, TakesTheFileWithItsBytesAndARestorableInfo) {
    const HomeCase& c = GetParam();
    // Null has to be ruled out before the first character is read. For "~/data" the pointer moves
    // past the "~", which gives the home path followed by "/data". The empty text falls to the
    // last branch and leaves the variable set but empty, a case apart from unset.
    if (!c.dataHome)
        dataVar.unset();
    else if (c.dataHome[0] == '~')
        dataVar.set(homePath + (c.dataHome + 1));
    else
        dataVar.set(c.dataHome);
    const QByteArray file = addFileAt(gamesPath, "castle1.j2l", 1234);
    // The bytes are read before the deletion, since afterwards the file is no longer at this path.
    const test::FileBytes bytes = readBytes(file);
    const QString from = now();

    EXPECT_TRUE(trashed(file));

    const QString to = now();
    const QByteArray trash = homePath + c.trashUnderHome;
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(entriesOf(gamesPath), std::vector<QByteArray>{});
    EXPECT_EQ(readBytes(trash + "/files/castle1.j2l"), bytes);
    // Exactly one entry may be here, so a temporary or second info file left behind would fail the
    // test.
    EXPECT_EQ(entriesOf(trash + "/info"), std::vector<QByteArray>{"castle1.j2l.trashinfo"});
    expectInfo(trash + "/info/castle1.j2l.trashinfo", file, from, to);
    // Made for the user alone.
    for (const char* part : {"", "/files", "/info"})
        EXPECT_EQ(modeOf(trash + part) & 07777, 0700u) << part;
    // The path is looked up from the working folder: a relative data folder that was used after
    // all would have left this behind.
    EXPECT_FALSE(exists("relative"));
}

INSTANTIATE_TEST_SUITE_P(Where, HomeTrash, ::testing::ValuesIn(kHomeCases), test::RowName());

// Names are bytes: the trashed entry keeps them, the info encodes them.
struct NameCase {
    const char* name;
    QByteArray bytes;
    // Only the last part of the path is written out, since the temporary folder before it differs
    // from run to run.
    QByteArray encoded; // the name as the Path key ends
};

// Encoding goes byte by byte, not by letter. The single byte E9 is not valid UTF-8 and becomes
// %E9, while the same letter in UTF-8 is two bytes and becomes %C3%A9. A literal percent sign must
// become %25, or decoding would take it for the start of a code.
const NameCase kNameCases[] = {
    {"Plain", "castle1.j2l", "castle1.j2l"},
    {"BlanksAndPercent", "my level 100%.j2l", "my%20level%20100%25.j2l"},
    {"Latin1ByteNotUtf8", "caf\xe9.j2l", "caf%E9.j2l"},
    {"Utf8", "caf\xc3\xa9.j2l", "caf%C3%A9.j2l"},
    {"NewlineAndTab", "new\nline\t.j2l", "new%0Aline%09.j2l"},
    {"UrlSyntax", "a#b?c&d=e;f:g@h+.j2l", "a%23b%3Fc%26d%3De%3Bf%3Ag%40h%2B.j2l"},
    {"Backslash", "back\\slash.j2l", "back%5Cslash.j2l"},
};

class TrashedNames : public TrashTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TrashedNames, KeepTheirBytesAndArePercentEncodedInThePath) {
    const NameCase& c = GetParam();
    const QByteArray file = addFileAt(gamesPath, c.bytes, 77);
    // A neighbour that must survive shows that only the named file is taken.
    const QByteArray other = addFileAt(gamesPath, "keep.j2l", 5);
    const test::FileBytes bytes = readBytes(file);
    const QString from = now();

    EXPECT_TRUE(trashed(file));

    EXPECT_EQ(entriesOf(gamesPath), std::vector<QByteArray>{"keep.j2l"});
    EXPECT_EQ(entriesOf(homeTrash() + "/files"), std::vector<QByteArray>{c.bytes});
    EXPECT_EQ(readBytes(homeTrash() + "/files/" + c.bytes), bytes);
    // The info file's own name carries the raw bytes; percent-encoding applies only to the Path
    // value inside it.
    const QByteArray infoFile = homeTrash() + "/info/" + c.bytes + ".trashinfo";
    expectInfo(infoFile, file, from, now());
    // expectInfo compares the path with what Qt's encoder produces. This compares it with text
    // written out by hand, so the two checks do not rest on the same encoder.
    EXPECT_TRUE(readInfo(infoFile).path.endsWith("/" + c.encoded))
        << readInfo(infoFile).path.constData();
    EXPECT_TRUE(exists(other));
}

INSTANTIATE_TEST_SUITE_P(Names, TrashedNames, ::testing::ValuesIn(kNameCases), test::RowName());

// The number goes before the extension, so castle1.j2l becomes castle1.2.j2l and then
// castle1.3.j2l. A name without an extension gets it at the end, as in readme.2, and the leading
// dot of .hidden does not start an extension.
TEST_F(TrashTest, FilesOfTheSameNameEachGetTheirOwnPlace) {
    struct Deletion {
        QByteArray folder, name, inTrash;
    };
    ASSERT_EQ(::mkdir((gamesPath + "/a").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((gamesPath + "/b").constData(), 0755), 0);
    // The order matters: each row finds the trash as the rows before it left it. The third row
    // makes a/castle1.j2l anew after the first has trashed it, so one original path can be in the
    // trash twice.
    const std::vector<Deletion> deletions = {
        {"a", "castle1.j2l", "castle1.j2l"},   {"b", "castle1.j2l", "castle1.2.j2l"},
        {"a", "castle1.j2l", "castle1.3.j2l"}, {"a", "readme", "readme"},
        {"b", "readme", "readme.2"},           {"a", ".hidden", ".hidden"},
        {"b", ".hidden", ".hidden.2"},
    };
    std::map<QByteArray, test::FileBytes> expected;
    // Each file gets its own number, from 10 to 16, so that one taking another's place would show
    // in the bytes compared at the end.
    int size = 10;
    for (const Deletion& d : deletions) {
        SCOPED_TRACE(d.inTrash.constData());
        const QByteArray file = addFileAt(gamesPath + "/" + d.folder, d.name, size++);
        expected[d.inTrash] = readBytes(file);
        const QString from = now();
        EXPECT_TRUE(trashed(file));
        EXPECT_FALSE(exists(file));
        expectInfo(homeTrash() + "/info/" + d.inTrash + ".trashinfo", file, from, now());
    }
    // Nothing was overwritten: every file is there with its own bytes.
    for (const auto& [name, bytes] : expected)
        EXPECT_EQ(readBytes(homeTrash() + "/files/" + name), bytes) << name.constData();
    // The names in the table are all different, so there must be seven files and seven infos, with
    // nothing extra.
    EXPECT_EQ(entriesOf(homeTrash() + "/files").size(), expected.size());
    EXPECT_EQ(entriesOf(homeTrash() + "/info").size(), expected.size());
}

// The info name castle1.j2l.trashinfo is free here while the name under files is taken. Finding a
// free info name is therefore not enough; the place in files must be free too.
TEST_F(TrashTest, AFileInTheTrashWithoutItsInfoIsNotReplaced) {
    ASSERT_EQ(::mkdir((homePath + "/data").constData(), 0700), 0);
    ASSERT_EQ(::mkdir(homeTrash().constData(), 0700), 0);
    ASSERT_EQ(::mkdir((homeTrash() + "/files").constData(), 0700), 0);
    const QByteArray stray = addFileAt(homeTrash() + "/files", "castle1.j2l", 3);
    const test::FileBytes strayBytes = readBytes(stray);
    const QByteArray file = addFileAt(gamesPath, "castle1.j2l", 30);
    const test::FileBytes bytes = readBytes(file);

    EXPECT_TRUE(trashed(file));

    EXPECT_EQ(readBytes(stray), strayBytes);
    EXPECT_EQ(readBytes(homeTrash() + "/files/castle1.2.j2l"), bytes);
    // No info may remain under the first name: it would describe the stray file with a path that
    // is not its own.
    EXPECT_EQ(entriesOf(homeTrash() + "/info"), std::vector<QByteArray>{"castle1.2.j2l.trashinfo"});
}

TEST_F(TrashTest, ALongNameIsShortenedInTheTrashAndKeptWholeInTheInfo) {
    // 240 bytes of two-byte letters and an extension: the info file's name
    // would pass the file system's limit of 255.
    QByteArray name;
    for (int i = 0; i < 118; ++i)
        name += "\xc3\xa9";
    name += ".j2l";
    const QByteArray file = addFileAt(gamesPath, name, 9);
    const test::FileBytes bytes = readBytes(file);
    const QString from = now();

    EXPECT_TRUE(trashed(file));

    const std::vector<QByteArray> trashed = entriesOf(homeTrash() + "/files");
    ASSERT_EQ(trashed.size(), 1u);
    const QByteArray inTrash = trashed.front();
    EXPECT_TRUE(inTrash.endsWith(".j2l")) << inTrash.constData();
    // The 10 is the length of ".trashinfo", which the info file's name adds to this one.
    EXPECT_LE(inTrash.size() + 10, 255);
    // Cut between letters, never inside one.
    EXPECT_TRUE(QString::fromUtf8(inTrash).toUtf8() == inTrash);
    EXPECT_EQ(readBytes(homeTrash() + "/files/" + inTrash), bytes);
    // The info is found by the name used in the trash, while its Path must still give the whole
    // original name.
    expectInfo(homeTrash() + "/info/" + inTrash + ".trashinfo", file, from, now());
}

// A link goes to the trash as the link; what it points to stays.
TEST_F(TrashTest, ALinkIsTrashedAsTheLinkAndItsTargetStays) {
    struct LinkCase {
        const char* name;
        QByteArray link, target;
        std::function<void()> makeTarget;
    };
    const QByteArray level = addFileAt(gamesPath, "real.j2l", 400);
    const test::FileBytes levelBytes = readBytes(level);
    ASSERT_EQ(::mkdir((gamesPath + "/folder").constData(), 0755), 0);
    addFileAt(gamesPath + "/folder", "inside.j2l", 20);
    const LinkCase cases[] = {
        {"to a file", "link.j2l", "real.j2l", {}},
        {"dangling", "dangling.j2l", "nothing-here.j2l", {}},
        {"to a folder", "folder-link.j2l", "folder", {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray link = gamesPath + "/" + c.link;
        // The targets are relative and may not exist; symlink stores the text without checking it.
        ASSERT_EQ(::symlink(c.target.constData(), link.constData()), 0);

        EXPECT_TRUE(trashed(link));

        // Because the check does not follow links, a dangling link left behind would still be
        // noticed.
        EXPECT_FALSE(exists(link));
        const QByteArray inTrash = homeTrash() + "/files/" + c.link;
        EXPECT_TRUE(S_ISLNK(modeOf(inTrash)));
        // The stored text must be unchanged, although a relative target no longer leads to the
        // same place from inside the trash.
        EXPECT_EQ(linkText(inTrash), c.target);
    }
    EXPECT_EQ(readBytes(level), levelBytes);
    EXPECT_EQ(entriesOf(gamesPath + "/folder"), std::vector<QByteArray>{"inside.j2l"});
    EXPECT_EQ(entriesOf(gamesPath), (std::vector<QByteArray>{"folder", "real.j2l"}));
}

TEST_F(TrashTest, AnOpenFolderAndANameTrashWhereTheFolderIsNow) {
    ASSERT_EQ(::mkdir((gamesPath + "/before").constData(), 0755), 0);
    addFileAt(gamesPath + "/before", "castle1.j2l", 12);
    // O_PATH gives a descriptor that only marks the folder's place. It cannot be used to read the
    // folder, but it can serve as the base for calls that take a folder and a name.
    const int folder = ::open((gamesPath + "/before").constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // The folder is renamed after it was opened: the descriptor still names it.
    ASSERT_EQ(::rename((gamesPath + "/before").constData(), (gamesPath + "/after").constData()), 0);
    const QString from = now();

    TrashResult result;
    EXPECT_NO_THROW(result = trash::moveToTrash(folder, "castle1.j2l"));
    ::close(folder);

    EXPECT_TRUE(result.trashed) << result.refusal.toStdString();
    EXPECT_EQ(entriesOf(gamesPath + "/after"), std::vector<QByteArray>{});
    // The recorded path must have "after" in it. A path remembered from the time of opening would
    // send a restorer to a folder that no longer exists.
    expectInfo(homeTrash() + "/info/castle1.j2l.trashinfo", gamesPath + "/after/castle1.j2l", from,
               now());
}

// These cases throw an Error with a system code. That differs from a TrashResult with a refusal,
// which the tests below expect when the file is there but its trash cannot take it.
TEST_F(TrashTest, WhatCannotBeTrashedNorRemovedIsRefusedWithTheReason) {
    struct Refusal {
        const char* name;
        QByteArray path;
        int code;
    };
    ASSERT_EQ(::mkdir((gamesPath + "/folder").constData(), 0755), 0);
    // The NUL is added as an array of one byte because a C string literal would end at it. Handed
    // on as a C string, the last path would name "a" instead, so it has to be refused as a whole.
    const Refusal refusals[] = {
        {"a folder", gamesPath + "/folder", EISDIR},
        {"a missing file", gamesPath + "/missing.j2l", ENOENT},
        {"in a missing folder", gamesPath + "/nowhere/x.j2l", ENOENT},
        {"an embedded NUL", gamesPath + "/a" + QByteArray(1, '\0') + "b", EINVAL},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            trash::moveToTrash(r.path);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), r.code);
            // For a folder only the code is fixed; its text need not be the system's.
            if (r.code != EISDIR) {
                EXPECT_STREQ(e.what(), std::strerror(r.code));
            }
        }
    }
    EXPECT_TRUE(exists(gamesPath + "/folder"));
    EXPECT_FALSE(exists(homeTrash() + "/files/folder"));
}

// The home trash's file system, but the trash itself unusable: nothing is
// removed, no other trash is used in its place, and the reason names the
// trash and its fault.
struct HomeRefusal {
    const char* name;
    // It is called with the path where the trash would be. The folder above exists by then, the
    // trash itself does not.
    std::function<void(const QByteArray& trash)> arrange;
    const char* fault;
};

class UnusableHomeTrash : public TrashTest, public ::testing::WithParamInterface<HomeRefusal> {};

TEST_P(UnusableHomeTrash, RefusesTheFileAndSaysWhy) {
    const HomeRefusal& c = GetParam();
    ASSERT_EQ(::mkdir((homePath + "/data").constData(), 0700), 0);
    c.arrange(homeTrash());
    const QByteArray file = addFileAt(gamesPath, "castle1.j2l", 12);
    const test::FileBytes bytes = readBytes(file);
    // Taken after the obstacle is in place, so the later comparison shows that the obstacle was
    // left alone and nothing was made beside it.
    const auto before = test::folderContents(homePath + "/data");

    const TrashResult result = trashPath(file);

    EXPECT_FALSE(result.trashed);
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(test::folderContents(homePath + "/data"), before);
    const std::string why = plainText(result.refusal);
    EXPECT_NE(why.find(c.fault), std::string::npos) << why;
    EXPECT_NE(why.find(homeTrash().toStdString()), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Home, UnusableHomeTrash,
    ::testing::Values(
        HomeRefusal{"AFileInItsPlace",
                    [](const QByteArray& trash) { addFileAt(parentOf(trash), "Trash", 1); },
                    "is not a folder"},
        HomeRefusal{"ALink",
                    [](const QByteArray& trash) {
                        // The link leads to a private folder of the user's own, so being a link is
                        // the only thing wrong with it. The relative target is looked up beside
                        // the link, in the data folder.
                        ASSERT_EQ(::mkdir((trash + "-elsewhere").constData(), 0700), 0);
                        ASSERT_EQ(::symlink("Trash-elsewhere", trash.constData()), 0);
                    },
                    "is a link"},
        HomeRefusal{"AnotherUsersTrash",
                    [](const QByteArray& trash) {
                        if (!test::runningAsRoot())
                            GTEST_SKIP() << "giving a folder to another user needs root";
                        ASSERT_EQ(::mkdir(trash.constData(), 0777), 0);
                        ASSERT_EQ(::chown(trash.constData(), 4242, 4242), 0);
                    },
                    "belongs to another user"},
        HomeRefusal{"ItsFilesFolderALink",
                    [](const QByteArray& trash) {
                        // The trash folder itself is in order here; the fault is one level down,
                        // so checking the top folder alone would not find it.
                        ASSERT_EQ(::mkdir(trash.constData(), 0700), 0);
                        ASSERT_EQ(::mkdir((trash + "/elsewhere").constData(), 0700), 0);
                        ASSERT_EQ(::symlink("elsewhere", (trash + "/files").constData()), 0);
                    },
                    "/files' is a link"}),
    test::RowName());

// --------------------------------------------------------- a volume's trash

// A small tmpfs in the game folder: another file system than the home's.
class VolumeTrashTest : public TrashTest {
protected:
    // The base comes first because it sets gamesPath. The mount point must exist before the mount,
    // and sub is made after it, since a folder made earlier would be hidden beneath the mounted
    // volume.
    void SetUp() override {
        TrashTest::SetUp();
        top = gamesPath + "/volume";
        ASSERT_EQ(::mkdir(top.constData(), 0755), 0);
        // One megabyte is small enough for a test to fill the volume completely.
        mount.emplace(top, "size=1m");
        if (!mount->ok())
            GTEST_SKIP() << mount->why();
        ASSERT_EQ(::mkdir((top + "/sub").constData(), 0755), 0);
    }

    QByteArray top;
    // Optional because the mount point is known only in SetUp. As a member of the derived class it
    // is destroyed before the base's temporary folders, which hold the mount point.
    std::optional<test::TmpfsMount> mount;
};

// A folder at the volume's top with exactly `mode` (mkdir alone would be
// narrowed by the umask).
void makeFolder(const QByteArray& top, const char* name, mode_t mode) {
    const QByteArray path = top + "/" + name;
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
    ASSERT_EQ(::chmod(path.constData(), mode), 0);
}

struct VolumeCase {
    const char* name;
    std::function<void(const QByteArray& top)> arrange;
    // Relative to the volume's top; for a volume without a usable trash, the
    // words its refusal must hold.
    const char* trash;
    // The complete listing of the volume's top after the deletion, so an unexpected folder fails
    // as surely as a missing one.
    std::vector<QByteArray> topAfter;
};

// The 0 in the names is the user id of root. The shared .Trash holds a folder per user, as in
// .Trash/0, while the user's own trash is .Trash-0 at the top. The shared one counts only if it is
// a real folder with the sticky bit, 01000, which keeps users from removing each other's entries.
const VolumeCase kVolumeCases[] = {
    {"OwnTrashMadeWhenMissing", [](const QByteArray&) {}, ".Trash-0", {".Trash-0", "sub"}},
    {"OwnTrashAlreadyThere",
     [](const QByteArray& top) { makeFolder(top, ".Trash-0", 0700); },
     ".Trash-0",
     {".Trash-0", "sub"}},
    {"SharedStickyTrash",
     [](const QByteArray& top) { makeFolder(top, ".Trash", 01777); },
     ".Trash/0",
     {".Trash", "sub"}},
    {"SharedTrashWithoutStickyBitIsPassedOver",
     [](const QByteArray& top) { makeFolder(top, ".Trash", 0777); },
     ".Trash-0",
     {".Trash", ".Trash-0", "sub"}},
    {"SharedTrashThatIsALinkIsPassedOver",
     [](const QByteArray& top) {
         // The target has the sticky bit, so only the link can be the reason for passing it over.
         makeFolder(top, "elsewhere", 01777);
         ASSERT_EQ(::symlink("elsewhere", (top + "/.Trash").constData()), 0);
     },
     ".Trash-0",
     {".Trash", ".Trash-0", "elsewhere", "sub"}},
};

class VolumeTrash : public VolumeTrashTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTrash, TakesTheFileWithAPathRelativeToTheVolumesTop) {
    const VolumeCase& c = GetParam();
    c.arrange(top);
    const QByteArray inSub = addFileAt(top + "/sub", "caf\xe9 level.j2l", 300);
    const QByteArray atTop = addFileAt(top, "tiles.j2t", 200);
    const test::FileBytes subBytes = readBytes(inSub), topBytes = readBytes(atTop);
    const QString from = now();

    // The first deletion may have to make the trash; the second finds it there and must use the
    // same one.
    EXPECT_TRUE(trashed(inSub));
    EXPECT_TRUE(trashed(atTop));

    const QString to = now();
    const QByteArray trash = top + "/" + c.trash;
    EXPECT_EQ(entriesOf(top), c.topAfter);
    EXPECT_EQ(entriesOf(top + "/sub"), std::vector<QByteArray>{});
    EXPECT_EQ(readBytes(trash + "/files/caf\xe9 level.j2l"), subBytes);
    EXPECT_EQ(readBytes(trash + "/files/tiles.j2t"), topBytes);
    const TrashInfo sub = readInfo(trash + "/info/caf\xe9 level.j2l.trashinfo");
    // There is no leading slash and no mount point in the path, so it stays right when the volume
    // is mounted elsewhere. The byte E9 and the blank are encoded, the slash is not.
    EXPECT_EQ(sub.path, "sub/caf%E9%20level.j2l");
    EXPECT_EQ(readInfo(trash + "/info/tiles.j2t.trashinfo").path, "tiles.j2t");
    EXPECT_GE(sub.date, from);
    EXPECT_LE(sub.date, to);
    // For the shared trash this checks the user's folder .Trash/0, not .Trash itself, which stays
    // open to all.
    EXPECT_EQ(modeOf(trash) & 07777, 0700u);
    // The home trash is not even made: a file on another volume has no business there.
    EXPECT_FALSE(exists(homeTrash()));
}

INSTANTIATE_TEST_SUITE_P(Volume, VolumeTrash, ::testing::ValuesIn(kVolumeCases), test::RowName());

// A volume whose trash cannot be made or must not be used: nothing is
// removed, whatever stands in the trash's place is left alone, and the
// reason names what is wrong (`trash` holds the words it must have).
const VolumeCase kNoTrashCases[] = {
    {"OwnTrashIsAFile",
     [](const QByteArray& top) { addFileAt(top, ".Trash-0", 4); },
     "/.Trash-0' is not a folder",
     {".Trash-0", "sub"}},
    {"OwnTrashIsALink",
     [](const QByteArray& top) {
         ASSERT_EQ(::mkdir((top + "/elsewhere").constData(), 0700), 0);
         ASSERT_EQ(::symlink("elsewhere", (top + "/.Trash-0").constData()), 0);
     },
     "/.Trash-0' is a link",
     {".Trash-0", "elsewhere", "sub"}},
    {"OwnTrashBelongsToAnotherUser",
     [](const QByteArray& top) {
         ASSERT_EQ(::mkdir((top + "/.Trash-0").constData(), 0777), 0);
         ASSERT_EQ(::chown((top + "/.Trash-0").constData(), 4242, 4242), 0);
     },
     "/.Trash-0' belongs to another user",
     {".Trash-0", "sub"}},
    {"TrashFilesFolderIsALink",
     [](const QByteArray& top) {
         ASSERT_EQ(::mkdir((top + "/.Trash-0").constData(), 0700), 0);
         ASSERT_EQ(::mkdir((top + "/elsewhere").constData(), 0700), 0);
         // The target is looked up from inside .Trash-0, so "../elsewhere" is the folder at the
         // volume's top.
         ASSERT_EQ(::symlink("../elsewhere", (top + "/.Trash-0/files").constData()), 0);
     },
     "/.Trash-0/files' is a link",
     {".Trash-0", "elsewhere", "sub"}},
    // The shared trash is passed over as the rules ask; with the own one
    // unusable too, both are named.
    {"SharedTrashNotStickyAndOwnTrashAFile",
     [](const QByteArray& top) {
         // With both places spoiled, the expected words run from the fault of the shared trash
         // into the start of the sentence about the own one. Finding them proves that both are
         // named, in this order.
         makeFolder(top, ".Trash", 0777);
         addFileAt(top, ".Trash-0", 4);
     },
     "/.Trash' is not sticky, and the trash folder ",
     {".Trash", ".Trash-0", "sub"}},
    {"SharedTrashALinkAndOwnTrashALink",
     [](const QByteArray& top) {
         makeFolder(top, "elsewhere", 01777);
         ASSERT_EQ(::symlink("elsewhere", (top + "/.Trash").constData()), 0);
         ASSERT_EQ(::symlink("elsewhere", (top + "/.Trash-0").constData()), 0);
     },
     "/.Trash' is a link, and the trash folder ",
     {".Trash", ".Trash-0", "elsewhere", "sub"}},
};

class NoTrash : public VolumeTrashTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(NoTrash, TheFileStaysTheTrashsPlaceIsLeftAloneAndTheReasonNamesIt) {
    const VolumeCase& c = GetParam();
    c.arrange(top);
    const QByteArray file = addFileAt(top + "/sub", "castle1.j2l", 300);
    const auto before = test::folderContents(top);
    const auto sub = test::folderContents(top + "/sub");

    const TrashResult result = trashPath(file);

    EXPECT_FALSE(result.trashed);
    const std::string why = plainText(result.refusal);
    EXPECT_NE(why.find(c.trash), std::string::npos) << why;
    // This part of the reason is the same for every row: it explains why the home trash was not
    // used at all.
    EXPECT_NE(why.find("it is on another volume than the home trash, and "), std::string::npos)
        << why;
    EXPECT_EQ(test::folderContents(top + "/sub"), sub);
    EXPECT_EQ(entriesOf(top), c.topAfter);
    EXPECT_EQ(test::folderContents(top), before);
    // Only the rows with a link make this folder. If it is still empty, nothing was written
    // through the link.
    if (exists(top + "/elsewhere")) {
        EXPECT_EQ(entriesOf(top + "/elsewhere"), std::vector<QByteArray>{});
    }
    // A link does not count as a folder here, so this covers the rows where .Trash-0 is a real
    // one. A refused trash must not be left with a new info folder.
    if (S_ISDIR(modeOf(top + "/.Trash-0"))) {
        EXPECT_FALSE(exists(top + "/.Trash-0/info"));
    }
    EXPECT_FALSE(exists(homeTrash()));
}

INSTANTIATE_TEST_SUITE_P(Volume, NoTrash, ::testing::ValuesIn(kNoTrashCases), test::RowName());

// A trash on a full volume cannot take even the note of where the file
// was: the file stays, and the reason is the system's.
TEST_F(VolumeTrashTest, AFullVolumeRefusesTheFileWithTheSystemsReason) {
    // The file and the trash folders are made while there is still room. What then fails is taking
    // the file, not making the trash.
    const QByteArray file = addFileAt(top + "/sub", "castle1.j2l", 300);
    ASSERT_EQ(::mkdir((top + "/.Trash-0").constData(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/.Trash-0/files").constData(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/.Trash-0/info").constData(), 0700), 0);
    test::fillUp(top + "/filler");
    const auto sub = test::folderContents(top + "/sub");

    const TrashResult result = trashPath(file);

    EXPECT_FALSE(result.trashed);
    const std::string why = plainText(result.refusal);
    // The quote closes the trash's name, and the system's own text for ENOSPC follows the colon.
    EXPECT_NE(why.find("/.Trash-0' cannot take it: " + std::string(std::strerror(ENOSPC))),
              std::string::npos)
        << why;
    EXPECT_EQ(test::folderContents(top + "/sub"), sub);
    // An info file may be created before writing to it fails; it must be gone again, or the trash
    // would list a file it does not hold.
    EXPECT_EQ(entriesOf(top + "/.Trash-0/info"), std::vector<QByteArray>{});
    EXPECT_EQ(entriesOf(top + "/.Trash-0/files"), std::vector<QByteArray>{});
}

TEST_F(VolumeTrashTest, OnAReadOnlyMediumTheFileStaysAndTheReasonIsTheSystems) {
    // Written before the volume becomes read-only, since it could not be made afterwards.
    const QByteArray file = addFileAt(top + "/sub", "castle1.j2l", 300);
    const auto before = test::folderContents(top + "/sub");
    ASSERT_TRUE(mount->makeReadOnly()) << mount->why();

    try {
        // On a read-only volume the file could not be removed either, so an Error is expected here
        // and not a returned refusal.
        trash::moveToTrash(file);
        ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), EROFS);
        EXPECT_STREQ(e.what(), std::strerror(EROFS));
    }
    EXPECT_EQ(test::folderContents(top + "/sub"), before);
    // No .Trash-0 may appear beside sub.
    EXPECT_EQ(entriesOf(top), std::vector<QByteArray>{"sub"});
}

// The home's own file system seen through a second mount: a rename cannot
// cross mounts (EXDEV), so the file stays, the trash keeps no info for a
// file it does not hold, and the reason says so.
TEST_F(TrashTest, AcrossMountsOfTheHomesFileSystemTheFileIsRefused) {
    if (!test::runningAsRoot())
        GTEST_SKIP() << "a bind mount needs root";
    const QByteArray real = gamesPath + "/real", seen = gamesPath + "/seen";
    ASSERT_EQ(::mkdir(real.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(seen.constData(), 0755), 0);
    // After the bind mount, the same files can be reached under both paths and report the same
    // device, so comparing device numbers cannot tell the two mounts apart.
    if (::mount(real.constData(), seen.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    // The destructor detaches the mount on every way out of the test, before the fixture's folders
    // are destroyed. MNT_DETACH works even if the mount is still in use. It is declared only after
    // the mount has succeeded, so the skip above does not unmount anything.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{seen};
    addFileAt(real, "castle1.j2l", 50);
    addFileAt(real, "keep.j2l", 50);

    // The files were written through "real" but this one is deleted through "seen", which puts the
    // file and the home trash on different mounts.
    const TrashResult result = trashPath(seen + "/castle1.j2l");

    EXPECT_FALSE(result.trashed);
    EXPECT_NE(plainText(result.refusal).find("is on another mount than the file"),
              std::string::npos)
        << plainText(result.refusal);
    EXPECT_EQ(entriesOf(real), (std::vector<QByteArray>{"castle1.j2l", "keep.j2l"}));
    // An info written ahead of the failed rename must have been taken back.
    EXPECT_EQ(entriesOf(homeTrash() + "/info"), std::vector<QByteArray>{});
    EXPECT_EQ(entriesOf(homeTrash() + "/files"), std::vector<QByteArray>{});
}

} // namespace
} // namespace lumiver
