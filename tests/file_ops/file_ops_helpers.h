// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the file operation tests: selecting a file through the
// real list, looking at folders byte for byte, a snapshot of what the window
// shows, and a folder of its own with a trash of its own for each case.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/raw_files.h"
#include "support/recycle_bin.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver::test {

// Selects `name` in `list` by a real click on its entry and checks that the
// window's own Click handler named it in the kind's name box.
inline void selectFile(FileListBox& list, const TextBox& nameBox, const QString& name) {
    test::selectFile(list, name);
    ASSERT_EQ(nameBox.text(), name);
}
// The same, also checking that the handler gave the size label a size.
inline void selectFile(FileListBox& list, const TextBox& nameBox, const Label& sizeLabel,
                       const QString& name) {
    selectFile(list, nameBox, name);
    ASSERT_FALSE(sizeLabel.caption().isEmpty());
}

// Creates a file of `size` patterned bytes in any folder; returns its path.
inline QByteArray addFileAt(const QByteArray& folder, const QByteArray& name, qint64 size) {
    const QByteArray path = folder + "/" + name;
    std::string data(std::size_t(size), '\0');
    for (qint64 i = 0; i < size; ++i)
        data[std::size_t(i)] = char('A' + int((i * 31 + name.size()) % 26));
    EXPECT_EQ(writeFileBytes(path, data), "") << path.constData();
    return path;
}

// A folder as the window shows it (Dir1.path(), Dir2.path()): in the
// program's own form, on Windows "c:\users\...".
inline QString shownPath(const QByteArray& folder) {
    return normalizeDirectory(QDir::toNativeSeparators(decodeName(folder)));
}
// The same with the separator the path boxes (Text1, Text4) end in.
inline QString shownFolder(const QByteArray& folder) { return shownPath(folder) + kSeparator; }

inline bool folderExists(const QByteArray& path) {
    const QFileInfo info(decodeName(path));
    return info.isDir() && !info.isSymLink();
}

// Selects a level with a real click and deletes it with a real click on
// "Delete Level"; `beforeClick` runs with the pointer on the label.
inline void deleteLevel(Form1& form, const QString& name,
                        const std::function<void()>& beforeClick = {}) {
    clickEntry(form.Level, name);
    ASSERT_EQ(form.LevelName.text(), name);
    moveTo(form.Label8);
    if (beforeClick)
        beforeClick();
    clickOn(form.Label8);
}

// What one kind shows: its list, count, name box and size label.
struct KindView {
    QStringList entries;
    QString selected;
    QString count;
    QString name;
    QString size;
    bool operator==(const KindView&) const = default;
};

inline KindView viewOf(const FileListBox& list, const Label& count, const TextBox& name,
                       const Label& size) {
    KindView v;
    for (int i = 0; i < list.listCount(); ++i)
        v.entries << list.list(i);
    v.selected = list.fileName();
    v.count = count.caption();
    v.name = name.text();
    v.size = size.caption();
    return v;
}

inline std::ostream& operator<<(std::ostream& os, const KindView& v) {
    return os << "{entries " << displayName(v.entries.join(",")).toStdString() << " selected '"
              << displayName(v.selected).toStdString() << "' count '" << v.count.toStdString()
              << "' name '" << displayName(v.name).toStdString() << "' size '"
              << v.size.toStdString() << "'}";
}

// Everything the window shows that a file operation could disturb.
struct WindowView {
    KindView level, music, tileset;
    QString text1, text2, text4, dir1, dir2, drive1, drive2;
    bool copyMenuShown = false;
    bool operator==(const WindowView&) const = default;
};

inline WindowView viewOf(Form1& form) {
    WindowView v;
    v.level = viewOf(form.Level, form.LevelCount, form.LevelName, form.Label15);
    v.music = viewOf(form.Music, form.MusicCount, form.MusicName, form.Label14);
    v.tileset = viewOf(form.Tileset, form.TileCount, form.TileName, form.Label13);
    v.text1 = form.Text1.text();
    v.text2 = form.Text2.text();
    v.text4 = form.Text4.text();
    v.dir1 = form.Dir1.path();
    v.dir2 = form.Dir2.path();
    v.drive1 = form.Drive1.drive();
    v.drive2 = form.Drive2.drive();
    v.copyMenuShown = form.Picture1.visible();
    return v;
}

inline std::ostream& operator<<(std::ostream& os, const WindowView& v) {
    return os << "level " << v.level << "\nmusic " << v.music << "\ntileset " << v.tileset
              << "\nText1 '" << displayName(v.text1).toStdString() << "' Text2 '"
              << v.text2.toStdString() << "' Text4 '" << displayName(v.text4).toStdString()
              << "' Dir2 '" << displayName(v.dir2).toStdString() << "'";
}

// The window on the current folder, its Copy Menu panel opened from the menu.
inline Form1& showCopyMenu() {
    Form1& form = showForm1();
    chooseMenu(form, "Copy Menu");
    EXPECT_TRUE(form.Picture1.visible());
    return form;
}

// Names a shell, a wildcard or a lossy decoding would get wrong, each with
// the list of its kind; an action on one must reach exactly that file.
struct OddName {
    FileListBox Form1::*list;
    QByteArray name;
};

#if defined(_WIN32)
// Windows' names: what cmd.exe, a wildcard or a code page would read
// otherwise ('"', '*', '?', '\\' and controls cannot be in a name there).
inline const OddName kOddNames[] = {
    {&Form1::Level, "two  blanks .j2l"},
    {&Form1::Level, "it's 'quoted'.j2l"},
    {&Form1::Level, "a;b&c^d.j2l"},
    {&Form1::Level, "%PATH%.j2l"},
    {&Form1::Level, "$(touch pwned).j2l"},
    {&Form1::Level, "-rf.j2l"},
    {&Form1::Level, "[ab].j2l"},
    {&Form1::Music, "-- --.it"},
    {&Form1::Music, "caf\xc3\xa9 ; ls.s3m"},
    {&Form1::Tileset, "\xc3\xa9t\xc3\xa9.j2t"},
    {&Form1::Tileset, " leading blank.j2t"},
};

// What a shell, a wildcard or a code page would reach instead.
inline const QByteArray kOddNameLookAlikes[] = {
    "x.j2l",           "rf.j2l",  "a.j2l", "d.j2l", "a.j2l.j2l", "leading blank.j2t",
    "caf\xc3\xa9.s3m", "ete.j2t",
};
#else
inline const OddName kOddNames[] = {
    {&Form1::Level, "two  blanks .j2l"},
    {&Form1::Level, "it's \"quoted\".j2l"},
    {&Form1::Level, "a;b;rm -rf x.j2l"},
    {&Form1::Level, "$(touch pwned).j2l"},
    {&Form1::Level, "`touch pwned`.j2l"},
    {&Form1::Level, "-rf.j2l"},
    {&Form1::Level, "*.j2l"},
    {&Form1::Level, "what?.j2l"},
    {&Form1::Level, "back\\slash.j2l"},
    {&Form1::Music, "bad\xff\xfe.xm"},
    {&Form1::Music, "-- --.it"},
    {&Form1::Music, "caf\xc3\xa9 ; ls.s3m"},
    {&Form1::Tileset, "\xe9t\xe9.j2t"},
    {&Form1::Tileset, " leading blank.j2t"},
    {&Form1::Tileset, "new\nline.j2t"},
};

// What a lossy decoding, a shell or a wildcard would reach instead of an odd
// name; these must stay byte for byte.
inline const QByteArray kOddNameLookAlikes[] = {
    "bad\xef\xbf\xbd\xef\xbf\xbd.xm",
    "\xef\xbf\xbdt\xef\xbf\xbd.j2t",
    "x.j2l",
    "rf.j2l",
    "whatX.j2l",
    "a.j2l",
    "leading blank.j2t",
    "caf\xc3\xa9.s3m",
};
#endif

// Puts every odd name and every look-alike in `folder`, each of a size of
// its own.
inline void addOddNames(GameFolder& folder) {
    for (const OddName& o : kOddNames)
        folder.addFile(o.name, 100 + o.name.size());
    for (const QByteArray& l : kOddNameLookAlikes)
        folder.addFile(l, 50 + l.size());
}

// Every case works in a folder of its own, opened with a real double-click
// in the source list from one game folder that the process starts in (the
// program reads its current directory once), and has a trash of its own.
// A fixture adds its files to `folder` after this SetUp.
class CaseFolderWithTrash : public ::testing::Test {
protected:
    static GameFolder& games() {
        static GameFolder folder;
        static const bool entered = (enterFolder(folder.nativePath()), true);
        (void)entered;
        return folder;
    }

    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        if (qEnvironmentVariableIsSet("XDG_DATA_HOME"))
            saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
#if defined(_WIN32)
        // The tests' Recycle Bin takes what is deleted to where the trash
        // keeps it, so trash() + "/files" holds it on either system.
        useTestRecycleBin(dataHome.path() + "/Trash/files");
#endif
        static int cases = 0;
        caseName = "case" + QByteArray::number(++cases);
        folder = games().addFolder(caseName);
        // The working folder goes back after each case.
        enterFolder(games().nativePath());
    }
    void TearDown() override {
        // The next case opens a window of its own.
        if (Form1* form = Form1::existing())
            form->discard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (saved)
            qputenv("XDG_DATA_HOME", *saved);
        else
            qunsetenv("XDG_DATA_HOME");
#if defined(_WIN32)
        // Back to the test program's own Bin (support/test_main.cpp).
        if (saved)
            useTestRecycleBin(QFile::decodeName(*saved) + "/RecycleBin");
#endif
    }

    // The window, showing this case's folder.
    Form1& show() {
        Form1& form = showForm1();
        openEntry(form.Dir1, decodeName(caseName));
        EXPECT_EQ(form.Text4.text(), shownFolder(folder));
        return form;
    }

    QByteArray trash() const { return QFile::encodeName(dataHome.path()) + "/Trash"; }

    TempDir dataHome;
    std::optional<QByteArray> saved;
    QByteArray caseName, folder;
};

} // namespace lumiver::test
