// SPDX-License-Identifier: GPL-3.0-or-later
// The file services on Windows: what only Windows has (attributes, names
// Win32 cannot open, paths past MAX_PATH, the Recycle Bin through the
// shell) and the copy's promises as Windows keeps them. Windows only.
#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_services.h"
#include "platform/system/folder_identity.h"
#include "platform/system/progress.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/printing.h"
#include "support/recycle_bin.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/win32.h"

#include <shellapi.h>
#include <shobjidl.h>

using namespace lumiver;
namespace fs = lumiver::fileservices;

namespace {

// A temporary folder in Windows' own spelling, with backslashes.
class Folder {
public:
    // A failed check here is only recorded and the test runs on: gtest's ASSERT macros return from
    // the function, which a constructor does not allow.
    Folder() { EXPECT_TRUE(dir_.isValid()); }
    // Ends in a backslash, so at() can append a name directly. This is the ordinary form without
    // the "\\?\" prefix, and it is what the tests hand to the services; exact() is for the test's
    // own calls to Windows.
    QString path() const { return QDir::toNativeSeparators(dir_.path()) + "\\"; }
    QString at(const QString& name) const { return path() + name; }
    // Made through the "\\?\" form, so that any name (a trailing dot) and any
    // length can be made.
    void write(const QString& name, const QByteArray& data) const {
        // CREATE_NEW fails when the name exists, so a test that wants another file under the same
        // name must delete or move the first one before writing again.
        const HANDLE h = ::CreateFileW(exact(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        // An ASSERT in a helper leaves the helper, not the test: the failure is recorded and the
        // calling test goes on.
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name.toStdString() << ": " << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(h, data.constData(), DWORD(data.size()), &written, nullptr));
        ::CloseHandle(h);
    }
    // A file that cannot be opened, for whatever reason, reads as "<missing>", so a comparison
    // with the expected bytes fails with a message that shows why.
    QByteArray read(const QString& name) const {
        const HANDLE h = ::CreateFileW(exact(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return "<missing>";
        // One read into 4 MiB (4,194,304 bytes) has to hold the whole file, as anything longer
        // would be cut. The largest file read back here has 3,145,745 bytes; a test that reads a
        // larger one must raise this first.
        QByteArray data(1 << 22, '\0');
        DWORD n = 0;
        ::ReadFile(h, data.data(), DWORD(data.size()), &n, nullptr);
        ::CloseHandle(h);
        return data.left(n);
    }
    // True for folders as well as files. Every failure to get the attributes counts as absence.
    bool exists(const QString& name) const {
        return ::GetFileAttributesW(exact(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // For a missing file this is INVALID_FILE_ATTRIBUTES, which has every bit set, so a test for
    // one bit would come out true. Check a bit that must be clear as well, or that the file
    // exists.
    DWORD attributes(const QString& name) const {
        return ::GetFileAttributesW(exact(name).c_str());
    }
    // Every name in the folder, hidden ones included.
    QStringList names() const {
        // Hidden and System are asked for so that a leftover temporary with those marks cannot go
        // unnoticed. The fixed sort order lets lists taken before and after a call be compared
        // directly.
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // The "\\?\" prefix turns off Win32's rewriting of paths: trailing dots and blanks stay, and
    // MAX_PATH does not apply. Forward slashes are not converted either, so a name with folders in
    // it must be written with backslashes, as in "game\\a.j2l".
    std::wstring exact(const QString& name) const {
        return L"\\\\?\\" + QDir::toNativeSeparators(dir_.path()).toStdWString() + L"\\" +
               name.toStdWString();
    }

private:
    // Removes the folder and what is in it when the Folder goes out of scope.
    QTemporaryDir dir_;
};

// A fixed moment in which only the year varies, so calling it again with the same year gives the
// value to compare with.
FILETIME timeAt(int year) {
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = 3;
    st.wDay = 14;
    st.wHour = 15;
    st.wMinute = 9;
    st.wSecond = 26;
    st.wMilliseconds = 535;
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    // A FILETIME counts units of 100 ns. The 535 ms are 5,350,000 units, and 8979 more make the
    // fraction .5358979 s; a copy that passed the time through whole milliseconds would lose the
    // last four digits.
    ft.dwLowDateTime += 8979; // below the millisecond: kept exactly too
    return ft;
}

// If the file cannot be queried the result is the zeroed time, which does not match any time made
// by timeAt() for the years used here.
FILETIME modifiedOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Call this after the content is written, since writing sets the modified time anew. The two null
// arguments leave the creation and access times alone.
void setModified(const std::wstring& path, const FILETIME& time) {
    const HANDLE h =
        ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &time));
    ::CloseHandle(h);
}

// Repeatable content of a given size. 13 * i modulo 26 is 0 for even i and 13 for odd i, so the
// bytes run "anan...".
QByteArray pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 13) % 26);
    return data;
}

// Runs a copy that is expected to fail and hands back its error for inspection. Exceptions of
// other types pass through to gtest, which fails the test.
FileError copyError(const QString& source, const QString& target, const FolderId& sourceFolder = {},
                    const FolderId& targetFolder = {}, const FileIdentity& identity = {}) {
    try {
        fs::copyFile(source, target, sourceFolder, targetFolder, identity);
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "the copy did not fail";
    // Only fills the return value: the test has already been marked as failed, even if this error
    // happens to match what the row expects.
    return FileError("", 0, FileFailure::Other, FileSide::Source, "");
}

// The attributes go back to normal at the end because Windows refuses to delete a read-only file,
// and the temporary folders have to be removed.
TEST(WindowsCopyFile, MakesAnIdenticalVisibleFileWithItsTimeAndReadOnlyAndLeavesNothingElse) {
    Folder from, to;
    // 3 MiB and 17 bytes, so the size is not a round number of blocks and a lost tail would show,
    // while it still fits the buffer of read().
    from.write("CASTLE1.J2L", pattern(3 * (1 << 20) + 17));
    setModified(from.exact("CASTLE1.J2L"), timeAt(2001));
    ::SetFileAttributesW(from.exact("CASTLE1.J2L").c_str(),
                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    Progress progress;
    fs::copyFile(from.at("CASTLE1.J2L"), to.at("CASTLE1.J2L"), {}, {}, {}, &progress);

    EXPECT_EQ(to.read("CASTLE1.J2L"), from.read("CASTLE1.J2L"));
    // names() lists hidden files too, so a temporary left behind would make the list longer.
    EXPECT_EQ(to.names(), QStringList{"CASTLE1.J2L"});
    const FILETIME want = timeAt(2001);
    const FILETIME got = modifiedOf(to.exact("CASTLE1.J2L"));
    EXPECT_EQ(got.dwLowDateTime, want.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, want.dwHighDateTime);
    // Read-only carries over, as the permission bits do on Linux; the
    // source's hidden mark and the temporary's do not.
    const DWORD attributes = to.attributes("CASTLE1.J2L");
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(progress.total(), 3 * (1 << 20) + 17);
    // Compared with the total as well, since a finished copy must have reported its last bytes.
    EXPECT_EQ(progress.done(), progress.total());
    ::SetFileAttributesW(from.exact("CASTLE1.J2L").c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesW(to.exact("CASTLE1.J2L").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// One way a copy must fail: the folders as the row leaves them, the call,
// what the failure must say and be.
struct CopyFailureCase {
    const char* name;
    // May be null, when the two files the test writes for each row are enough.
    std::function<void(Folder& from, Folder& to)> prepare;
    // A name in the first folder, or a full path if it contains a colon.
    QString source;
    // A name in the second folder. A leading "=" puts it in the first folder instead: "=A.J2L"
    // becomes A.J2L beside the source.
    QString target;
    FileFailure failure;
    std::string reason; // empty: the system's own
};

using lumiver::test::PrintTo;

class WindowsCopyFailure : public ::testing::TestWithParam<CopyFailureCase> {};

// Each row starts from a fresh pair of folders holding a.j2l and b.j2l. The failure must carry the
// right kind and reason, and neither folder may gain or lose a name.
TEST_P(WindowsCopyFailure, FailsAndLeavesBothFoldersAsTheyWere) {
    const CopyFailureCase& row = GetParam();
    Folder from, to;
    from.write("a.j2l", "level");
    to.write("b.j2l", "other");
    if (row.prepare)
        row.prepare(from, to);
    // Taken after prepare has run, so that what the row itself creates, such as the folder "sub",
    // counts as already there.
    const QStringList fromBefore = from.names(), toBefore = to.names();
    const QString source = row.source.contains(':') ? row.source : from.at(row.source);
    const QString target =
        row.target.startsWith('=') ? from.at(row.target.mid(1)) : to.at(row.target);

    const FileError e = copyError(source, target);

    EXPECT_EQ(e.failure(), row.failure) << e.what();
    if (!row.reason.empty()) {
        EXPECT_EQ(e.reason(), row.reason);
    }
    EXPECT_NE(std::string(e.what()).find("Cannot copy '"), std::string::npos) << e.what();
    EXPECT_EQ(from.names(), fromBefore);
    EXPECT_EQ(to.names(), toBefore);
    // The list of names would not show an existing target that was overwritten, so its content is
    // checked too.
    EXPECT_EQ(to.read("b.j2l"), "other");
}

// The rows in another case rely on Windows matching names without regard to case. An empty target
// becomes the second folder's own path with its trailing backslash, which is how the last row
// names a folder.
const CopyFailureCase kCopyFailures[] = {
    {"TargetExists", nullptr, "a.j2l", "b.j2l", FileFailure::Exists, ""},
    {"TargetExistsInAnotherCase", nullptr, "a.j2l", "B.J2L", FileFailure::Exists, ""},
    {"SourceIsTheTarget", nullptr, "a.j2l", "=a.j2l", FileFailure::Exists,
     "Source and target are the same file"},
    {"SourceIsTheTargetInAnotherCase", nullptr, "a.j2l", "=A.J2L", FileFailure::Exists,
     "Source and target are the same file"},
    {"SourceIsAFolder",
     [](Folder& from, Folder&) { ::CreateDirectoryW(from.exact("sub").c_str(), nullptr); }, "sub",
     "sub", FileFailure::Other, "The source is a folder, not a file"},
    // The system's reasons read as on Linux.
    {"SourceMissing", nullptr, "gone.j2l", "gone.j2l", FileFailure::Other,
     "No such file or directory"},
    {"TargetFolderMissing", nullptr, "a.j2l", "nowhere\\a.j2l", FileFailure::Other, ""},
    // A colon would write a stream of another file.
    {"TargetNamesAStream", nullptr, "a.j2l", "b.j2l:a.j2l", FileFailure::Other, "Invalid argument"},
    {"TargetNamesAFolder", nullptr, "a.j2l", "", FileFailure::Other,
     "The target names a folder, not a file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowsCopyFailure, ::testing::ValuesIn(kCopyFailures),
                         lumiver::test::RowName());

TEST(WindowsCopyFile, CancelledLeavesNoFileAndNoTemporary) {
    Folder from, to;
    from.write("big.j2l", pattern(4 << 20));
    Progress progress;
    // Cancelled before the copy begins, so the outcome does not depend on how fast the copy runs.
    progress.cancel();
    EXPECT_THROW(fs::copyFile(from.at("big.j2l"), to.at("big.j2l"), {}, {}, {}, &progress),
                 Cancelled);
    EXPECT_EQ(to.names(), QStringList());
}

// A separate process does the copy, because a killed process runs no destructors or handlers:
// whatever tidies up has to be the system, not the program.
TEST(WindowsCopyFile, AKilledCopyLeavesNothingInTheTargetFolder) {
    Folder from, to;
    from.write("big.j2l", pattern(4 << 20));
    QProcess tool;
    tool.start(QString::fromUtf8(LUMIVER_COPY_TOOL),
               {"--stop-in-copy", from.at("big.j2l"), to.at("big.j2l")});
    ASSERT_TRUE(tool.waitForStarted(60000));
    // The tool says "copying" from inside the copy, its temporary open.
    QByteArray said;
    // The output may arrive in pieces, so it is gathered until the whole word is there. The wait
    // gives up after 60 seconds without output or when the tool ends, and the assertion below then
    // prints its error output.
    while (!said.contains("copying") && tool.waitForReadyRead(60000))
        said += tool.readAllStandardOutput();
    ASSERT_TRUE(said.contains("copying")) << tool.readAllStandardError().toStdString();
    tool.kill(); // TerminateProcess: nothing of the program runs after it
    ASSERT_TRUE(tool.waitForFinished(60000));
    // The system removes the marked file when its last handle closes.
    for (int i = 0; i < 600 && !to.names().isEmpty(); ++i)
        ::Sleep(100);
    // The loop above polls up to 600 times at 100 ms, about 60 seconds, because the removal need
    // not be complete the moment the process is reported as finished.
    EXPECT_EQ(to.names(), QStringList());
}

TEST(WindowsCopyFile, AndDeleteFollowAPathPastMaxPath) {
    Folder root;
    QString deep;
    // Six nested folders of 50 letters and a backslash add 306 characters, beyond MAX_PATH (260)
    // whatever the temporary folder's own path is. Each level is made in turn because
    // CreateDirectoryW does not create missing parents.
    for (int i = 0; i < 6; ++i) {
        deep += QString(50, QChar('a' + i)) + "\\";
        ASSERT_TRUE(::CreateDirectoryW(root.exact(deep).c_str(), nullptr)) << ::GetLastError();
    }
    root.write(deep + "castle1.j2l", "level");
    // Guards the test itself: with a shorter path the calls below would pass without showing
    // anything about long ones.
    ASSERT_GT(root.at(deep).size(), MAX_PATH);

    fs::copyFile(root.at(deep + "castle1.j2l"), root.at(deep + "copy.j2l"));
    EXPECT_EQ(root.read(deep + "copy.j2l"), "level");
    const FileDetails details = fs::fileDetails(root.at(deep + "copy.j2l"));
    EXPECT_EQ(details.length, 5);
    // Deletes with the identity just read from the copy; the original beside it must survive.
    fs::deleteForGood(root.at(deep + "copy.j2l"), {}, details.identity);
    EXPECT_FALSE(root.exists(deep + "copy.j2l"));
    EXPECT_TRUE(root.exists(deep + "castle1.j2l"));
}

// Names Win32 reads as another: the services act on the name itself, and
// the shell, which would not, is not asked to take it.
struct MisreadName {
    // Names the test and stands for the row in gtest's messages.
    const char* row;
    QString name;
    QString misread; // the file Win32 would reach instead, made beside it
};

// gtest finds this through the type's namespace and would otherwise print the row as raw bytes.
void PrintTo(const MisreadName& row, std::ostream* os) { *os << row.row; }

class WindowsMisreadName : public ::testing::TestWithParam<MisreadName> {};

// The two files hold different text, "plain" and "odd", so each check can tell which one a service
// reached.
TEST_P(WindowsMisreadName, IsActedOnItselfAndNeverGivenToTheShell) {
    const MisreadName& row = GetParam();
    Folder from, to, bin;
    test::useTestRecycleBin(bin.path());
    from.write(row.misread, "plain");
    from.write(row.name, "odd");

    fs::copyFile(from.at(row.name), to.at(row.name));
    EXPECT_EQ(to.read(row.name), "odd");
    EXPECT_EQ(to.names().size(), 1);

    // A name the shell cannot take is an answer, not an error: the result comes back with a
    // refusal text, nothing is thrown, and the file stays where it is.
    const TrashResult trashed = fs::moveToTrash(from.at(row.name));
    EXPECT_FALSE(trashed.trashed);
    EXPECT_TRUE(trashed.refusal.contains("cannot open its name")) << trashed.refusal.toStdString();
    EXPECT_EQ(test::shellRecord().deletes, 0);
    EXPECT_EQ(from.read(row.name), "odd");

    // Deleting for good does not go through the shell, so it must work on the very name that the
    // Bin refused.
    fs::deleteForGood(from.at(row.name));
    EXPECT_FALSE(from.exists(row.name));
    EXPECT_EQ(from.read(row.misread), "plain");
}

// Win32 drops a trailing dot or blank, so the first two names would reach castle1.j2l. The last
// two begin with a reserved device name, and there the second file is just an ordinary neighbour
// that must stay untouched.
const MisreadName kMisreadNames[] = {
    {"TrailingDot", "castle1.j2l.", "castle1.j2l"},
    {"TrailingBlank", "castle1.j2l ", "castle1.j2l"},
    {"DeviceName", "con.j2l", "con2.j2l"},
    {"DeviceNameWithBlank", "LPT1 .xm", "lpt.xm"},
};

// The row's label is used because gtest does not accept dots or blanks in test names, which rules
// out the file names themselves.
INSTANTIATE_TEST_SUITE_P(Names, WindowsMisreadName, ::testing::ValuesIn(kMisreadNames),
                         [](const auto& info) { return std::string(info.param.row); });

// The identity is read while the first file exists and then passed to calls made after it was
// replaced. Both must fail with FileChanged and leave the new file alone.
TEST(WindowsFileServices, ActOnlyOnTheFileThatWasSelected) {
    Folder from, to;
    from.write("a.j2l", "selected");
    const FileDetails details = fs::fileDetails(from.at("a.j2l"));
    // "selected" and "replaced" both have 8 bytes, so the length cannot give the swap away and the
    // identity has to.
    ASSERT_EQ(details.length, 8);
    // Another file under the same name, of the same length.
    ::DeleteFileW(from.exact("a.j2l").c_str());
    from.write("a.j2l", "replaced");

    try {
        fs::copyFile(from.at("a.j2l"), to.at("a.j2l"), {}, {}, details.identity);
        ADD_FAILURE() << "copied a file that was not selected";
    } catch (const FileError& e) {
        EXPECT_EQ(e.failure(), FileFailure::FileChanged) << e.what();
    }
    try {
        fs::deleteForGood(from.at("a.j2l"), {}, details.identity);
        ADD_FAILURE() << "deleted a file that was not selected";
    } catch (const FileError& e) {
        EXPECT_EQ(e.failure(), FileFailure::FileChanged) << e.what();
    }
    EXPECT_EQ(from.read("a.j2l"), "replaced");
    EXPECT_EQ(to.names(), QStringList());
}

// The path stays valid throughout, and only the folder behind it changes. Each service is given
// the id of the folder first seen and must notice that the path now leads elsewhere.
TEST(WindowsFileServices, ActNowhereWhenTheFolderIsNoLongerTheOneShown) {
    Folder root, to;
    ::CreateDirectoryW(root.exact("game").c_str(), nullptr);
    root.write("game\\a.j2l", "level");
    // Must be taken before the move, while the path still leads to the first folder.
    const FolderId shown = folderIdOf(root.at("game"));
    ASSERT_TRUE(shown.known);
    // The shown folder moved away, another put under its name.
    ASSERT_TRUE(::MoveFileW(root.exact("game").c_str(), root.exact("moved").c_str()));
    ::CreateDirectoryW(root.exact("game").c_str(), nullptr);
    root.write("game\\a.j2l", "other");

    // Each call is tried on its own, so one that wrongly succeeds is reported and the others still
    // run.
    for (const auto& act : std::vector<std::function<void()>>{
             [&] { fs::copyFile(root.at("game\\a.j2l"), to.at("a.j2l"), shown); },
             [&] { fs::deleteForGood(root.at("game\\a.j2l"), shown); },
             [&] { fs::moveToTrash(root.at("game\\a.j2l"), shown); },
             [&] { fs::fileDetails(root.at("game\\a.j2l"), shown); }}) {
        try {
            act();
            ADD_FAILURE() << "acted in another folder";
        } catch (const FileError& e) {
            EXPECT_EQ(e.failure(), FileFailure::FolderChanged) << e.what();
        }
    }
    EXPECT_EQ(root.read("game\\a.j2l"), "other");
    // The first folder's file, now under "moved", must not have been followed and touched either.
    EXPECT_EQ(root.read("moved\\a.j2l"), "level");
    EXPECT_EQ(to.names(), QStringList());
}

// One answer of the shell and what the service must make of it.
struct RecycleCase {
    const char* name;
    // This and the next three fields are the shell's behaviour, handed to useTestRecycleBin in
    // this order. The remaining ones are what must come of it.
    bool wouldRecycle;
    HRESULT deleteResult;
    HRESULT makeResult;
    bool notImplemented;
    bool trashed;
    bool staysInFolder;
    const char* refusalHas; // nullptr: not refused
    // True when moveToTrash must throw a FileError, as opposed to returning a result with a
    // refusal.
    bool fails;
};

class WindowsRecycleBin : public ::testing::TestWithParam<RecycleCase> {};

// Three outcomes are told apart: the file is in the Bin, the service declines and returns a
// refusal, or the delete was tried and failed, which throws. In the last two the file must still
// be in its folder.
TEST_P(WindowsRecycleBin, TakesTheFileOnlyWhereTheShellWouldRecycleIt) {
    const RecycleCase& row = GetParam();
    Folder game, bin;
    game.write("castle1.j2l", "level");
    test::useTestRecycleBin(
        bin.path(), {row.wouldRecycle, row.deleteResult, row.makeResult, row.notImplemented});

    const FileDetails details = fs::fileDetails(game.at("castle1.j2l"));
    // Stays empty if the call throws, while the failure text stays empty if it does not, so the
    // checks below can tell the two apart.
    std::optional<TrashResult> result;
    std::string failure;
    try {
        result = fs::moveToTrash(game.at("castle1.j2l"), {}, details.identity);
    } catch (const FileError& e) {
        failure = e.what();
    }

    EXPECT_EQ(!failure.empty(), row.fails) << failure;
    EXPECT_EQ(game.exists("castle1.j2l"), row.staysInFolder);
    if (row.fails) {
        EXPECT_NE(failure.find("Cannot delete '"), std::string::npos) << failure;
        // After a throw there is no result to look at.
        return;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->trashed, row.trashed);
    if (row.refusalHas) {
        EXPECT_TRUE(result->refusal.contains(row.refusalHas)) << result->refusal.toStdString();
    }
    // Never the shell's own windows, always the Bin.
    if (row.notImplemented || FAILED(row.makeResult))
        return;
    // Reached only by the rows WouldRecycle and WouldDeleteForGood; the others have returned,
    // having thrown or had no working shell operation whose flags could be checked.
    const test::ShellRecord played = test::shellRecord();
    EXPECT_TRUE(played.flags & FOFX_RECYCLEONDELETE);
    EXPECT_TRUE(played.flags & FOF_ALLOWUNDO);
    EXPECT_TRUE(played.flags & FOF_NOCONFIRMATION);
    EXPECT_TRUE(played.flags & FOF_NOERRORUI);
    EXPECT_TRUE(played.flags & FOF_SILENT);
    if (row.trashed) {
        EXPECT_EQ(bin.read("castle1.j2l"), "level");
    } else {
        // Declining has to happen before anything is deleted, so the shell's record must show no
        // delete at all.
        EXPECT_EQ(played.deletes, 0);
    }
}

// In WouldDeleteForGood the shell is willing to delete but not to recycle, so the service must
// decline. In ShellFailsTheDelete the shell accepts the file and then reports a sharing violation,
// which must surface as an error.
const RecycleCase kRecycleCases[] = {
    {"WouldRecycle", true, S_OK, S_OK, false, true, false, nullptr, false},
    {"WouldDeleteForGood", false, S_OK, S_OK, false, false, true, "does not take it", false},
    {"ShellFailsTheDelete", true, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), S_OK, false, false,
     true, nullptr, true},
    {"NoShellOperation", true, S_OK, REGDB_E_CLASSNOTREG, false, false, true, "cannot move files",
     false},
    {"ShellOperationNotImplemented", true, S_OK, S_OK, true, false, true, "cannot move files",
     false},
};

INSTANTIATE_TEST_SUITE_P(Shells, WindowsRecycleBin, ::testing::ValuesIn(kRecycleCases),
                         lumiver::test::RowName());

// The shell here would accept the file, so the identity check alone has to stop the call, and it
// must do so before any delete is recorded.
TEST(WindowsRecycleBinSelection, AFileReplacedSinceItWasSelectedIsNotGivenToTheShell) {
    Folder game, bin;
    test::useTestRecycleBin(bin.path());
    game.write("a.j2l", "selected");
    const FileDetails details = fs::fileDetails(game.at("a.j2l"));
    ::DeleteFileW(game.exact("a.j2l").c_str());
    game.write("a.j2l", "replaced");
    try {
        fs::moveToTrash(game.at("a.j2l"), {}, details.identity);
        ADD_FAILURE() << "trashed a file that was not selected";
    } catch (const FileError& e) {
        EXPECT_EQ(e.failure(), FileFailure::FileChanged) << e.what();
    }
    EXPECT_EQ(test::shellRecord().deletes, 0);
    EXPECT_EQ(game.read("a.j2l"), "replaced");
}

} // namespace
