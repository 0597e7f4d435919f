// SPDX-License-Identifier: GPL-3.0-or-later
// The one folder kept between runs, in the settings file an earlier Lumiver
// wrote through QSettings: read back byte for byte, written so that
// QSettings reads it the same, and never waited on or followed.

#include "platform/system/file_names.h"
#include "platform/system/last_folder.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/tmpfs.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace lumiver {
namespace {

// The key has no group, and QSettings' INI format puts such a key under [General], which is why
// the files written by hand below spell out that section.
constexpr const char* kKey = "lastSourceFolder";

// A settings folder of its own for every case, through XDG_CONFIG_HOME as
// the program reads it.
class SettingsFile : public ::testing::Test {
protected:
    // The variable is saved before it is replaced, and replaced before a case calls the program,
    // which finds its settings through it. Only the temporary root exists afterwards: the lumiver
    // folder is left out on purpose, since one case needs it absent and another puts a FIFO at its
    // name.
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        // Copied into a string of its own, because a later setenv may invalidate the pointer
        // getenv gave.
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            saved_ = value;
        root = QFile::encodeName(config_.path());
        ::setenv("XDG_CONFIG_HOME", root.constData(), 1);
        folder = root + "/lumiver";
        file = folder + "/lumiver.conf";
    }
    // A variable that was unset is removed again instead of being set to an empty value, so later
    // cases in the same process find the environment as it was.
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    // What an earlier Lumiver wrote: QSettings with the folder's bytes.
    void keepAsQSettingsDid(const QByteArray& bytes) const {
        QSettings settings(QFile::decodeName(file), QSettings::IniFormat);
        settings.setValue(kKey, bytes);
        // sync() writes the file at once, so that status() tells of that write and the file is on
        // disk when the caller goes on.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    // A missing key gives no value and a key holding no bytes gives an empty one, so a comparison
    // with a folder fails in both cases but shows which it was.
    std::optional<QByteArray> readByQSettings() const {
        const QSettings settings(QFile::decodeName(file), QSettings::IniFormat);
        const QVariant value = settings.value(kKey);
        if (!value.isValid())
            return std::nullopt;
        return value.toByteArray();
    }
    // The result of mkdir is not looked at, since the folder may already be there; a folder that
    // could not be made shows in the write after it.
    void writeByHand(const QByteArray& contents) const {
        ::mkdir(folder.constData(), 0755);
        // writeFileBytes answers with a text, and the empty text means that the file was written.
        ASSERT_EQ(test::writeFileBytes(file, contents.toStdString()), "");
    }

    // Paths as bytes, built from the root in SetUp: root/lumiver is the folder and
    // root/lumiver/lumiver.conf the file.
    QByteArray root, folder, file;

private:
    test::TempDir config_;
    // No value means that the variable was not set at all, which TearDown must tell from an empty
    // one.
    std::optional<std::string> saved_;
};

// Folder names that QSettings escapes, quotes or would cut short.
struct NameCase {
    const char* name;
    QByteArray bytes;
};

// Names holding a NUL give their length, as a plain literal would end there: "/games/a\0b" is 7 +
// 3 = 10 bytes. The last such name is split into pieces because an escape takes the digits after
// it: "\0" before "1" would read as one octal escape and "\x01" before "a" as one longer hex
// escape.
const NameCase kNames[] = {
    {"Plain", "/home/ana/games/Jazz2"},
    {"Blanks", "/home/ana/Jazz Jackrabbit 2 "},
    {"SeparatorsThatNeedQuotes", "/games/a;b,c=d"},
    {"QuotesAndBackslashes", "/games/\"q\"\\back\\"},
    {"NotUtf8", "/games/caf\xe9"},
    {"Utf8", "/games/caf\xc3\xa9 \xe2\x80\xae"},
    {"TerminalEscapeAndControls", "/games/\x1b[31mred\t\n\r\a\b\f\v\x7f"},
    {"NulInside", QByteArray("/games/a\0b", 10)},
    {"NulBeforeAHexDigit", QByteArray("/games/\0"
                                      "1\x01"
                                      "a\x80"
                                      "F",
                                      13)},
    {"EveryByte",
     [] {
         QByteArray all = "/";
         // The counter is an int because a byte could never reach 256 and the loop would not end.
         // With the leading slash the name has 257 bytes, NUL, newline and a second slash among
         // them.
         for (int b = 0; b < 256; ++b)
             all += char(b);
         return all;
     }()},
};

class KeptName : public SettingsFile, public ::testing::WithParamInterface<NameCase> {};

TEST_P(KeptName, KeptByAnEarlierLumiverResumesByteForByte) {
    keepAsQSettingsDid(GetParam().bytes);
    EXPECT_EQ(keptFolder(), GetParam().bytes);
}

// QSettings writes the name first and its file serves as the yardstick; the program then writes
// the same name into an empty folder, and the two files must agree byte for byte.
TEST_P(KeptName, IsWrittenAsQSettingsWritesItAndReadsBackTheSame) {
    const QByteArray& bytes = GetParam().bytes;
    keepAsQSettingsDid(bytes);
    const test::FileBytes qsettings = test::readBytes(file);
    // With QSettings' file left in place, the comparison below would hold even if keepFolder wrote
    // nothing.
    ASSERT_EQ(::unlink(file.constData()), 0);

    keepFolder(decodeName(bytes));

    EXPECT_EQ(test::readBytes(file), qsettings);
    EXPECT_EQ(readByQSettings(), bytes);
    EXPECT_EQ(keptFolder(), bytes);
    // The settings file stands alone in its folder, so neither writer left a temporary or a lock
    // behind.
    EXPECT_EQ(test::allEntries(folder), std::set<std::string>{"lumiver.conf"});
}

INSTANTIATE_TEST_SUITE_P(Names, KeptName, ::testing::ValuesIn(kNames), test::RowName());

// Values Lumiver never writes: not taken, however close they come, and the
// file is Lumiver's to write again.
struct ForeignCase {
    const char* name;
    QByteArray contents;
};

// The rows stay close to the accepted form, [General] and then
// lastSourceFolder=@ByteArray(/games/a), and depart from it in the way their name tells. RawNul
// joins its text from pieces, since a NUL inside a literal would cut the contents short there.
const ForeignCase kForeign[] = {
    // QSettings would read U+FFFD here: a look-alike of another folder.
    {"RawByteThatIsNotUtf8", "[General]\nlastSourceFolder=@ByteArray(/games/caf\xe9)\n"},
    {"RawUtf8", "[General]\nlastSourceFolder=@ByteArray(/games/caf\xc3\xa9)\n"},
    {"RawNul", "[General]\nlastSourceFolder=@ByteArray(/games/a" + QByteArray(1, '\0') + "b)\n"},
    {"AHexEscapeWrittenLong", "[General]\nlastSourceFolder=@ByteArray(/games/\\x09)\n"},
    {"SeparatorsUnquoted", "[General]\nlastSourceFolder=@ByteArray(/games/a;b)\n"},
    {"QuotedWithoutNeed", "[General]\nlastSourceFolder=\"@ByteArray(/games/a)\"\n"},
    {"AStringNotBytes", "[General]\nlastSourceFolder=/games/jazz\n"},
    {"BlanksAroundTheEqualsSign", "[General]\nlastSourceFolder = @ByteArray(/games/a)\n"},
    {"KeyTwice",
     "[General]\nlastSourceFolder=@ByteArray(/games/a)\nlastSourceFolder=@ByteArray(/b)\n"},
    {"UnendedEscape", "[General]\nlastSourceFolder=@ByteArray(/games/a\\)\n"},
};

class ForeignValue : public SettingsFile, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignValue, IsNotTakenAndTheFileIsWrittenAnew) {
    writeByHand(GetParam().contents);

    EXPECT_EQ(keptFolder(), std::nullopt);

    keepFolder("/games/jazz");
    // Reading back shows that the refused text is really gone: had the new value been added beside
    // the old one, the key would stand there twice, which is itself refused.
    EXPECT_EQ(keptFolder(), "/games/jazz");
}

INSTANTIATE_TEST_SUITE_P(Values, ForeignValue, ::testing::ValuesIn(kForeign), test::RowName());

// The key and its value are well formed here, so only the section speaks against them. Once the
// file is removed, the same answer must come from a folder without a settings file.
TEST_F(SettingsFile, AKeptFolderInAnotherSectionOrNoneAtAllIsNothingKept) {
    writeByHand("[Other]\nlastSourceFolder=@ByteArray(/games/a)\n");
    EXPECT_EQ(keptFolder(), std::nullopt);
    ASSERT_EQ(::unlink(file.constData()), 0);
    EXPECT_EQ(keptFolder(), std::nullopt);
}

// SetUp made the root alone, so keepFolder has to create both the lumiver folder and the file in
// it.
TEST_F(SettingsFile, IsMadeWithItsFoldersWhenThereIsNone) {
    keepFolder("/games/jazz");
    EXPECT_EQ(readByQSettings(), "/games/jazz");
    EXPECT_EQ(keptFolder(), "/games/jazz");
}

// What stands at the file's name and is no file to read or write: nothing
// is read from it, it is never waited on, and it stays exactly as it was.
enum class Stand { Fifo, LinkToAKeptFile, OtherUsersFile, Folder, Device };

struct StandCase {
    const char* name;
    Stand stand;
};

class UnusableFile : public SettingsFile, public ::testing::WithParamInterface<StandCase> {
protected:
    void SetUp() override {
        // The base comes first, because it sets the root and folder that the next lines use.
        SettingsFile::SetUp();
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        // It lies outside the settings folder, so the listing of that folder at the end does not
        // include it. Its contents are well formed: a reader that followed the link would return
        // /games/planted instead of nothing.
        elsewhere = root + "/elsewhere.conf";
        ASSERT_EQ(test::writeFileBytes(elsewhere,
                                       "[General]\nlastSourceFolder=@ByteArray(/games/planted)\n"),
                  "");
    }
    QByteArray elsewhere;
};

// What identifies a directory entry without opening it. The serial number gives away an entry that
// was replaced by another of the same type, which the type alone would hide.
struct Entry {
    mode_t type;
    ino_t serial;
    uid_t owner;
    QByteArray link;
    bool operator==(const Entry&) const = default;
};

// Uses lstat, so a link is described itself and not its target. An entry that cannot be looked at
// gives all fields zero or empty.
Entry entryAt(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    char target[4096];
    // readlink adds no closing NUL, so the length it returns is the only end of the text; a
    // failure, -1, is turned into an empty link below.
    const ssize_t n = S_ISLNK(st.st_mode) ? ::readlink(path.constData(), target, sizeof target) : 0;
    return {st.st_mode & S_IFMT, st.st_ino, st.st_uid, QByteArray(target, n > 0 ? n : 0)};
}

TEST_P(UnusableFile, IsNeitherReadNorWaitedOnNorWritten) {
    switch (GetParam().stand) {
    case Stand::Fifo:
        ASSERT_EQ(::mkfifo(file.constData(), 0600), 0);
        break;
    case Stand::LinkToAKeptFile:
        ASSERT_EQ(::symlink(elsewhere.constData(), file.constData()), 0);
        break;
    case Stand::OtherUsersFile:
        if (!test::runningAsRoot())
            GTEST_SKIP() << "giving a file to another user needs root";
        // The moved file holds a well-formed value and root can open it whoever owns it, so the
        // refusal has to come from looking at the owner, not from an open that fails.
        ASSERT_EQ(::rename(elsewhere.constData(), file.constData()), 0);
        ASSERT_EQ(::chown(file.constData(), 65534, 65534), 0);
        break;
    case Stand::Folder:
        ASSERT_EQ(::mkdir(file.constData(), 0755), 0);
        break;
    case Stand::Device:
        if (!test::runningAsRoot())
            GTEST_SKIP() << "making a device needs root";
        // The null device: opening it would do no harm, but it is not opened.
        ASSERT_EQ(::mknod(file.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        break;
    }
    // Taken after the entry is set up and before the program is called, so any later difference is
    // the program's doing.
    const Entry before = entryAt(file);
    const test::FileBytes target = test::readBytes(elsewhere);

    // Nobody has the FIFO open for writing, so a plain open for reading would block here and the
    // case would hang instead of failing.
    EXPECT_EQ(keptFolder(), std::nullopt);
    keepFolder("/games/jazz");

    EXPECT_EQ(entryAt(file), before);
    EXPECT_EQ(test::readBytes(elsewhere), target);
    EXPECT_EQ(test::allEntries(folder), std::set<std::string>{"lumiver.conf"})
        << "a temporary was left";
}

INSTANTIATE_TEST_SUITE_P(Stands, UnusableFile,
                         ::testing::Values(StandCase{"Fifo", Stand::Fifo},
                                           StandCase{"Link", Stand::LinkToAKeptFile},
                                           StandCase{"OtherUsersFile", Stand::OtherUsersFile},
                                           StandCase{"Folder", Stand::Folder},
                                           StandCase{"Device", Stand::Device}),
                         test::RowName());

// The settings folder itself a FIFO: refused before it is opened.
TEST_F(SettingsFile, AFifoForItsFolderIsNeitherWaitedOnNorReplaced) {
    ASSERT_EQ(::mkfifo(folder.constData(), 0600), 0);

    EXPECT_EQ(keptFolder(), std::nullopt);
    keepFolder("/games/jazz");

    struct stat st {};
    ASSERT_EQ(::lstat(folder.constData(), &st), 0);
    // Still a FIFO: the program did not clear the name to make a folder of its own there.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The order matters: the folder must exist to be mounted on, the first value must be written while
// the medium still takes writes, and only then is it made read-only.
TEST_F(SettingsFile, AReadOnlyMediumLeavesTheKeptFolderAsItWas) {
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    test::TmpfsMount medium(folder, "size=64k");
    if (!medium.ok())
        GTEST_SKIP() << medium.why();
    keepAsQSettingsDid("/games/before");
    ASSERT_TRUE(medium.makeReadOnly()) << medium.why();

    // The failed write is not reported through a result; an exception leaving keepFolder would
    // fail the case.
    keepFolder("/games/after");

    EXPECT_EQ(keptFolder(), "/games/before");
}

} // namespace
} // namespace lumiver
