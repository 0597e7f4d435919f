// SPDX-License-Identifier: GPL-3.0-or-later
// The system side of the lists: paths in the platform's own form, one pass
// over a folder that keeps every name exactly as the system holds it, the
// identity of the folder read, and the drives. Each case runs on Linux and on
// Windows; where the platforms differ the case says which it is about.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/system/directory_reader.h"
#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/system/folder_identity.h"
#include "platform/system/progress.h"
#include "platform/system/volumes.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"

#ifdef _WIN32
#include "platform/system/win32.h"
#endif

namespace lumiver {
namespace {

// A path case: what the names service makes of one path.
struct PathCase {
    const char* name;
    QString path;
    QString normalized;
    bool absolute;
    QString root;
};

using test::PrintTo;

#ifdef _WIN32
const std::vector<PathCase> kPathCases = {
    {"DriveRootKeepsItsSeparator", "C:\\", "c:\\", true, "c:\\"},
    {"BareDriveIsItsRoot", "d:", "d:\\", false, "d:\\"},
    {"DirectoryTextAtARoot", "c:\\\\", "c:\\", true, "c:\\"},
    {"SlashesAreSeparators", "c:/games//jj2/", "c:\\games\\jj2", true, "c:\\"},
    {"DoubledSeparatorsInside", "c:\\games\\\\jj2\\\\x", "c:\\games\\jj2\\x", true, "c:\\"},
    {"ShareKeepsItsLeadingPair", "\\\\server\\games\\\\jj2\\", "\\\\server\\games\\jj2", true,
     "\\\\server\\games\\"},
    {"RelativeName", "games\\jj2", "games\\jj2", false, "c:\\"},
};
#else
const std::vector<PathCase> kPathCases = {
    {"Root", "/", "/", true, "/"},
    {"DirectoryTextAtTheRoot", "//", "/", true, "/"},
    {"DoubledSeparatorsInside", "/home//ana///jj2/", "/home/ana/jj2", true, "/"},
    {"BackslashIsPartOfAName", "/home/a\\b", "/home/a\\b", true, "/"},
    {"RelativeName", "games/jj2", "games/jj2", false, "/"},
};
#endif

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, AreNormalizedInThePlatformsOwnForm) {
    const PathCase& c = GetParam();
    EXPECT_EQ(normalizeDirectory(c.path), c.normalized);
    EXPECT_EQ(isAbsolutePath(c.path), c.absolute);
    if (c.absolute) {
        EXPECT_EQ(rootOf(c.path), c.root);
    }
    // Only a root ends in a separator, and a name joins it without another.
    EXPECT_EQ(isRootDirectory(c.normalized), c.normalized == c.root);
    EXPECT_EQ(joinPath(c.normalized, "x.j2l"),
              c.normalized + (c.normalized.endsWith(kSeparator) ? "" : QString(kSeparator)) +
                  "x.j2l");
}

INSTANTIATE_TEST_SUITE_P(Cases, Paths, ::testing::ValuesIn(kPathCases), test::RowName());

// A dropped file's address names a path in the platform's form, or none.
TEST(FileUrls, NameALocalPathOrNone) {
#ifdef _WIN32
    EXPECT_EQ(pathOfFileUrl("/C:/Games/JJ2/castle1.j2l"), "c:\\Games\\JJ2\\castle1.j2l");
    EXPECT_EQ(pathOfFileUrl("/d:/"), "d:\\");
    EXPECT_EQ(pathOfFileUrl("/Games/castle1.j2l"), "");
#else
    EXPECT_EQ(pathOfFileUrl("/home/ana/castle1.j2l"), "/home/ana/castle1.j2l");
    EXPECT_EQ(pathOfFileUrl("/bad \xFF.j2l"), decodeName("/bad \xFF.j2l"));
    EXPECT_EQ(pathOfFileUrl("home/ana"), "");
#endif
    EXPECT_EQ(pathOfFileUrl(QByteArray("/x\0y", 4)), "");
}

// A drive's text and which drive a path lies on.
TEST(Volumes, TextAndTheVolumeAPathLiesOn) {
#ifdef _WIN32
    const std::vector<Volume> volumes = {
        {"c:\\", "", true}, {"d:\\", "JJ2DISK", true}, {"z:\\", "games", true}};
    EXPECT_EQ(volumes[0].text(), "c:");
    EXPECT_EQ(volumes[1].text(), "d: [JJ2DISK]");
    EXPECT_EQ(volumes[2].text(), "z: [games]");
    // Letter case aside: "C:\Games" is on the drive "c:".
    EXPECT_EQ(volumeOf("C:\\Games\\JJ2", volumes).root, "c:\\");
    EXPECT_EQ(volumeOf("d:\\", volumes).root, "d:\\");
    EXPECT_TRUE(isWithin("D:\\levels", "d:\\"));
    EXPECT_FALSE(isWithin("c:\\gamesx", "c:\\games"));
    // A drive not in the table is the path's own root.
    EXPECT_EQ(volumeOf("q:\\x", volumes).root, "q:\\");
#else
    const std::vector<Volume> volumes = {{"/", "", true}, {"/media/ana/JJ2DISK", "JJ2DISK", true}};
    EXPECT_EQ(volumes[0].text(), "/");
    EXPECT_EQ(volumes[1].text(), "/media/ana/JJ2DISK [JJ2DISK]");
    EXPECT_EQ(volumeOf("/media/ana/JJ2DISK/levels", volumes).root, "/media/ana/JJ2DISK");
    EXPECT_EQ(volumeOf("/media/ana/JJ2DISKS", volumes).root, "/");
    EXPECT_FALSE(isWithin("/Media/ana/JJ2DISK", "/media/ana/JJ2DISK"));
#endif
}

// The system's own table: on Windows the drive letters, the system drive
// among them; on Linux "/" first.
TEST(Volumes, TheSystemsTableHoldsTheDriveTheProgramRunsOn) {
    const std::vector<Volume> volumes = readSystemVolumes();
    ASSERT_FALSE(volumes.empty());
    const Volume here = volumeOf(currentDirectory(), volumes);
    EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(), [&](const Volume& v) {
        return v.root == here.root && v.ready;
    })) << here.root.toStdString();
#ifdef _WIN32
    for (const Volume& v : volumes) {
        ASSERT_EQ(v.root.size(), 3) << v.root.toStdString();
        EXPECT_TRUE(v.root[0].isLower() && v.root.endsWith(":\\")) << v.root.toStdString();
        EXPECT_TRUE(v.text().startsWith(v.root.left(2))) << v.text().toStdString();
    }
#else
    EXPECT_EQ(volumes.front().root, "/");
#endif
}

// Names as the system holds them that a plain conversion would change: each
// must come back from the folder and name the same file again.
std::vector<QString> awkwardNames() {
    std::vector<QString> names = {
        QChar(0xFEFF) + QString("bom.j2l"),               // begins with a byte order mark
        QString::fromUtf8("caf\xC3\xA9 level.j2l"),       // é, precomposed
        QString::fromUtf8("cafe\xCC\x81 level.j2l"),      // é, decomposed: another name
        QString::fromUtf8("\xF0\x9F\x90\x87 rabbit.j2l"), // a pair of surrogates
    };
#ifndef _WIN32
    // Bytes that are not UTF-8.
    names.push_back(decodeName(QByteArray("bad \xFF level.j2l")));
#endif
    return names;
}

#ifdef _WIN32
// UTF-16 that is not valid Unicode: an unpaired high and low surrogate.
std::vector<QString> unpairedSurrogateNames() {
    return {QString(QChar(0xD83D)) + " high.j2l", QString(QChar(0xDC07)) + " low.j2l"};
}
#endif

class FolderReading : public ::testing::Test {
protected:
    QString folder() const { return normalizeDirectory(root.path()); }
    QByteArray pathOf(const QString& name) const { return nativePath(joinPath(folder(), name)); }
    // Makes the files, then reads the folder: every name comes back as it was
    // made, and acting on it reaches the file made under it.
    void expectReadBackExactly(std::vector<QString> names);
    test::GameFolder root;
};

TEST_F(FolderReading, EveryNameComesBackExactlyAndNamesTheSameFile) {
    std::vector<QString> names = awkwardNames();
    for (const QString& name : names)
        ASSERT_EQ(test::writeFileBytes(pathOf(name), name.toStdString()), "")
            << displayName(name).toStdString();
    expectReadBackExactly(names);
}

#ifdef _WIN32
TEST_F(FolderReading, WindowsUnpairedSurrogatesInANameAreKeptExactly) {
    const std::vector<QString> names = unpairedSurrogateNames();
    for (const QString& name : names) {
        const std::string made = test::writeFileBytes(pathOf(name), name.toStdString());
        // Wine keeps names as UTF-8 on Linux, where such a name cannot be.
        if (!made.empty())
            GTEST_SKIP() << "An unpaired surrogate cannot be in a name here: " << made;
    }
    expectReadBackExactly(names);
}
#endif

void FolderReading::expectReadBackExactly(std::vector<QString> names) {
    const std::shared_ptr<FolderEntries> entries = readFolderEntries(folder());
    std::vector<QString> listed = entries->files(splitPatterns("*.j2l")).names;
    sortCaseInsensitive(names);
    EXPECT_EQ(listed, names);
    for (const QString& name : listed) {
        EXPECT_EQ(decodeName(encodeName(name)), name);
        // Acting on the listed name reaches the file that was made under it.
        EXPECT_EQ(test::readBytes(pathOf(name)).bytes,
                  QByteArray::fromStdString(name.toStdString()))
            << displayName(name).toStdString();
    }
}

TEST_F(FolderReading, FilesMatchTheirPatternsAndFoldersComeSortedWithoutCase) {
    root.addFile("CASTLE1.J2L");
    root.addFile("b.j2l");
    root.addFile("song.it");
    root.addFile("tiles.j2t");
    root.addFolder("Zone");
    root.addFolder("alpha");
    root.addFolder("level.j2l"); // a folder, never a level
    const std::shared_ptr<FolderEntries> entries = readFolderEntries(folder());
    EXPECT_EQ(entries->files(splitPatterns("*.j2l")).names,
              (std::vector<QString>{"b.j2l", "CASTLE1.J2L"}));
    EXPECT_EQ(entries->files(splitPatterns("*.mod;*.it")).names, std::vector<QString>{"song.it"});
    EXPECT_EQ(entries->subfolders().names, (std::vector<QString>{"alpha", "level.j2l", "Zone"}));
    EXPECT_EQ(entries->directory(), folder());
    // What the lists take needs nothing more of the file system.
    EXPECT_FALSE(entries->looksUpFolders());
}

TEST_F(FolderReading, ALinkToAFolderIsAFolderAndADanglingOneIsNot) {
    // Wine makes the link, then neither lists nor follows it.
    if (test::underWine())
        GTEST_SKIP() << "Wine does not list the links it makes";
    root.addFolder("real");
    const std::string made = test::makeLink(pathOf("real"), pathOf("linked"));
    if (!made.empty())
        GTEST_SKIP() << "No link can be made here: " << made;
    ASSERT_EQ(test::makeLink(pathOf("gone"), pathOf("dangling")), "");
    const std::shared_ptr<FolderEntries> entries = readFolderEntries(folder());
    EXPECT_EQ(entries->subfolders().names, (std::vector<QString>{"linked", "real"}));
}

TEST_F(FolderReading, APathPastTheOldLengthLimitIsReadAndIdentified) {
    QString deep = folder();
    // Past MAX_PATH (260) on Windows; nothing special on Linux.
    for (int i = 0; i < 6; ++i) {
        deep = joinPath(deep, QString(60, QChar(u'a' + i)));
        ASSERT_TRUE(test::makeFolder(nativePath(deep))) << deep.size();
    }
    ASSERT_GT(deep.size(), 300);
    ASSERT_EQ(test::writeFileBytes(nativePath(joinPath(deep, "far.j2l")), "x"), "");
    const std::shared_ptr<FolderEntries> entries = readFolderEntries(deep);
    EXPECT_EQ(entries->files(splitPatterns("*.j2l")).names, std::vector<QString>{"far.j2l"});
    EXPECT_TRUE(folderIdOf(deep).known);
    EXPECT_EQ(entries->files({}).folder, folderIdOf(deep));
}

// A folder that cannot be read names itself and the system's reason, in the
// same words on both platforms.
TEST_F(FolderReading, AFolderThatCannotBeReadSaysWhy) {
    root.addFile("file.j2l");
    const QString missing = joinPath(folder(), "missing");
    try {
        readFolderEntries(missing);
        FAIL() << "read a folder that is not there";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open the folder '" +
                                             isolatedName(missing).toStdString() +
                                             "': No such file or directory");
        EXPECT_EQ(e.code(), ENOENT);
    }
    // A file is not a folder: the window's drop tells the two apart by this.
    try {
        readFolderEntries(joinPath(folder(), "file.j2l"));
        FAIL() << "read a file as a folder";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ENOTDIR) << e.what();
    }
}

TEST_F(FolderReading, AReadingStopsWhenTheUserCancels) {
    for (int i = 0; i < 2100; ++i)
        root.addFile("f" + QByteArray::number(i) + ".j2l");
    Progress progress;
    progress.cancel();
    EXPECT_THROW(readFolderEntries(folder(), &progress), Cancelled);
}

// The identity of a folder belongs to the folder, not its path: a folder put
// in the place of another is told apart.
TEST_F(FolderReading, TheIdentityFollowsTheFolderNotItsName) {
    root.addFolder("levels");
    const QString levels = joinPath(folder(), "levels");
    const FolderId before = readFolderEntries(levels)->subfolders().folder;
    ASSERT_TRUE(before.known);
    EXPECT_EQ(folderIdOf(levels), before);
    EXPECT_TRUE(stillTheFolder(levels, before));
    // Spelled with doubled separators, it is the same folder.
    EXPECT_EQ(folderIdOf(levels + kSeparator + kSeparator), before);

    ASSERT_EQ(std::rename(pathOf("levels").constData(), pathOf("old").constData()), 0);
    root.addFolder("levels");
    EXPECT_FALSE(stillTheFolder(levels, before));
    EXPECT_TRUE(stillTheFolder(joinPath(folder(), "old"), before));
    EXPECT_FALSE(folderIdOf(joinPath(folder(), "nothing")).known);
    root.addFile("plain.j2l");
    EXPECT_FALSE(folderIdOf(joinPath(folder(), "plain.j2l")).known);
}

TEST_F(FolderReading, TheWorkingFolderIsReadable) {
    const QByteArray before = test::workingFolder();
    ASSERT_TRUE(test::changeWorkingFolder(root.nativePath()));
    EXPECT_EQ(workingFolderProblem(), QString());
    EXPECT_TRUE(test::changeWorkingFolder(before));
}

#ifdef _WIN32
// Windows hides a file by its attributes, not by a leading dot; the folder
// lists show hidden folders all the same.
TEST_F(FolderReading, WindowsHiddenAndSystemFilesAreLeftOutOfTheFileLists) {
    root.addFile("shown.j2l");
    root.addFile("hidden.j2l");
    root.addFile("system.j2l");
    root.addFolder("secret");
    ASSERT_TRUE(::SetFileAttributesW(widePath(joinPath(folder(), "hidden.j2l")).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(widePath(joinPath(folder(), "system.j2l")).c_str(),
                                     FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(::SetFileAttributesW(widePath(joinPath(folder(), "secret")).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN));
    const std::shared_ptr<FolderEntries> entries = readFolderEntries(folder());
    EXPECT_EQ(entries->files(splitPatterns("*.j2l")).names, std::vector<QString>{"shown.j2l"});
    EXPECT_EQ(entries->subfolders().names, std::vector<QString>{"secret"});
}

// Every path goes to the system behind "\\?\", so that a name is taken as it
// is spelled and a path may be longer than MAX_PATH.
TEST(WindowsWidePaths, TakeTheLongFormAndTheirStepsLiterally) {
    const auto wide = [](const char* path) { return fromWide(widePath(QString::fromUtf8(path))); };
    EXPECT_EQ(wide("c:\\games\\jj2"), "\\\\?\\c:\\games\\jj2");
    EXPECT_EQ(wide("c:/games//jj2/"), "\\\\?\\c:\\games\\jj2");
    EXPECT_EQ(wide("c:\\"), "\\\\?\\c:\\");
    EXPECT_EQ(wide("c:"), "\\\\?\\c:\\");
    EXPECT_EQ(wide("c:\\games\\.\\jj2\\..\\x.j2l"), "\\\\?\\c:\\games\\x.j2l");
    EXPECT_EQ(wide("c:\\..\\x"), "\\\\?\\c:\\x");
    EXPECT_EQ(wide("\\\\server\\share\\levels\\x.j2l"), "\\\\?\\UNC\\server\\share\\levels\\x.j2l");
    EXPECT_EQ(wide("\\\\?\\c:\\x."), "\\\\?\\c:\\x.");
    EXPECT_EQ(wide("levels\\x.j2l"), "levels\\x.j2l");
    // A trailing dot or blank stays: without the long form Windows drops it
    // and would reach another file.
    EXPECT_EQ(wide("c:\\x.j2l."), "\\\\?\\c:\\x.j2l.");
    EXPECT_EQ(wide("c:\\x.j2l "), "\\\\?\\c:\\x.j2l ");
}

TEST(WindowsReasons, ReadAsOnLinux) {
    EXPECT_EQ(reasonOf(ERROR_FILE_NOT_FOUND), "No such file or directory");
    EXPECT_EQ(reasonOf(ERROR_PATH_NOT_FOUND), "No such file or directory");
    EXPECT_EQ(reasonOf(ERROR_ACCESS_DENIED), "Permission denied");
    EXPECT_EQ(reasonOf(ERROR_DISK_FULL), "No space left on device");
    EXPECT_EQ(reasonOf(ERROR_NOT_READY), "No medium found");
    EXPECT_EQ(errnoOf(ERROR_DIRECTORY), ENOTDIR);
    EXPECT_EQ(errnoOf(ERROR_WRITE_PROTECT), EROFS);
    // One with no twin keeps the system's words, never an empty reason.
    EXPECT_FALSE(reasonOf(ERROR_INVALID_FUNCTION).empty());
}
#endif

// A name's bytes and back: exact on both platforms, whatever the name holds.
TEST(NameBytes, RoundTripExactly) {
    for (const QString& name : awkwardNames())
        EXPECT_EQ(decodeName(encodeName(name)), name) << displayName(name).toStdString();
#ifdef _WIN32
    // Unpaired surrogates each have three bytes of their own.
    const QString split = QString(QChar(0xD83D)) + "x" + QChar(0xDC07);
    EXPECT_EQ(encodeName(split).size(), 7);
    EXPECT_EQ(decodeName(encodeName(split)), split);
#endif
}

} // namespace
} // namespace lumiver
