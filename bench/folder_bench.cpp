// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a folder: the real Dir1 opening it (Dir1_Change fills the three
// lists and writes the counts) against the same window in plain Qt filled by
// one pass over the folder (plain_form.h), both timed until the window has
// laid out and painted the lists. Folders of 1,000 to 300,000 files, a tenth
// or all of them game files, made on tmpfs.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "benches.h"
#include "plain_form.h"
#include "settle.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver::bench {

// Makes folders of known contents and times how long the main window and its plain counterpart
// take to show them. A timed opening starts from an empty folder, ends at the time of the last
// paint that settle returns, and then has its counts checked against those makeGameFolder gave.
// For a given mix and size, the order is to create the folder, warm up, compare the two windows'
// lists, time in turn, report, go back to the empty folder and delete. The folder of 10,000
// outlives its own turn because the 300,000 pass opens it again.
Counts makeGameFolder(const std::string& path, int files, bool allGame) {
    static const char* const kStems[] = {"Castle", "carrot", "Labrat", "medivo", "Tubelec",
                                         "damn",   "colon",  "Jungle", "hell",   "Diam"};
    static const char* const kGame[] = {".j2l", ".J2L", ".j2l", ".j2t", ".J2T",
                                        ".j2b", ".mod", ".S3M", ".xm",  ".it"};
    static const char* const kOther[] = {".txt", ".wav", ".png", ".dat", ".exe",
                                         ".ini", ".pcx", ".zip", ".j2a", ".bak"};
    makeFolder(path);
    const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        throw std::runtime_error("cannot open " + path);
    Counts c;
    for (int i = 0; i < files; ++i) {
        // The wrapping product scatters consecutive indexes, so creation order is far from sorted
        // order, yet each run makes the same names. Index 1 in the mixed folder becomes
        // "Diam35761_1.wav".
        const unsigned h = unsigned(i) * 2654435761u;
        const bool game = allGame || i % 10 == 0;
        // In the mixed folder the game files have indexes 0, 10, 20 and so on, so the index is
        // divided by ten before it picks an extension; taken directly it would pick the first each
        // time. Of 1,000 files 100 are game files: 30 levels, 20 tilesets and 50 music.
        const char* ext = game ? kGame[(allGame ? h >> 4 : unsigned(i) / 10) % 10] : kOther[h % 10];
        char name[64];
        // The index is part of the name, which keeps names unique when the hashed digits repeat.
        std::snprintf(name, sizeof name, "%s%05u_%d%s", kStems[(h >> 8) % 10], h % 100000, i, ext);
        // Opening relative to the folder's descriptor saves resolving the whole path for every
        // file. O_EXCL makes a file left from before an error, since it would upset the counts.
        const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            ::close(dir);
            throw std::runtime_error("cannot create " + path + "/" + name);
        }
        ::close(fd);
        if (game) {
            const std::string e(ext);
            // Tests just the spellings that kGame holds. Whatever is not recognised here counts as
            // music, so a new level or tileset spelling in kGame must be added here as well.
            if (e == ".j2l" || e == ".J2L")
                ++c.levels;
            else if (e == ".j2t" || e == ".J2T")
                ++c.tilesets;
            else
                ++c.music;
        }
    }
    ::close(dir);
    return c;
}

namespace {

QString qpath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

const char* sizeName(int size) {
    // A size added to the loop in benchFolders needs a case here, or its row will say 300,000.
    switch (size) {
    case 1000:
        return "1,000";
    case 10000:
        return "10,000";
    case 100000:
        return "100,000";
    default:
        return "300,000";
    }
}

// The plain form's file list that has a kind's pattern.
const PlainForm::FileList& plainList(const PlainForm& plain, const FileListBox& list) {
    // Matches on the exact pattern text. The result refers into the plain form and must not
    // outlive it.
    for (const PlainForm::FileList& l : plain.files)
        if (l.pattern == list.pattern())
            return l;
    throw std::runtime_error("the plain window has no list for " + list.pattern().toStdString());
}

// Both windows list the same names in the same order: the floor does the
// same work.
void checkSameLists(const Form1& form, const PlainForm& plain) {
    for (const KindGroup& kind : kKinds) {
        const FileListBox& list = form.*kind.list;
        const QStringList names = plainList(plain, list).model->stringList();
        // The sizes are compared first, which keeps the index in range in the loop; the loop stops
        // at the first difference.
        bool same = names.size() == list.listCount();
        for (int i = 0; same && i < list.listCount(); ++i)
            same = names[i] == list.list(i);
        if (!same)
            throw std::runtime_error("the folder floor lists other names than Lumiver's " +
                                     list.pattern().toStdString() + " list");
    }
}

} // namespace

void benchFolders(Report& report, const Context& ctx, Form1& form) {
    const std::string empty = ctx.largeDir + "/folder-empty";
    makeFolder(empty);
    // Built from the description written of the main window, so that both windows lay out the same
    // controls.
    PlainForm plain =
        buildPlainForm(readDescription(qpath(ctx.formDescription)), PlainLists::Views);
    plain.window->show();
    (void)QTest::qWaitForWindowExposed(plain.window);
    const PaintCount lumiverPaints(form.topLevel());
    const PaintCount floorPaints(plain.window);
    form.Picture1.setVisible(false);
    // Both windows begin on the empty folder with their painting settled, so nothing left over
    // from showing them falls into the first timing.
    form.Dir1.openFolder(qpath(empty));
    showFolder(plain, qpath(empty));
    settle(lumiverPaints);
    settle(floorPaints);

    // One opening, from the empty folder so that the lists really change,
    // timed until the window has painted; the lists are checked after.
    auto lumiverOpens = [&](const std::string& path, const Counts& expected) {
        // Going back to the empty folder is done and painted before the clock starts.
        form.Dir1.openFolder(qpath(empty));
        settle(lumiverPaints);
        const std::int64_t start = nowNs();
        form.Dir1.openFolder(qpath(path));
        // The end is the moment settle reports, not the moment it returns, so any waiting it does
        // afterwards is not counted.
        const std::int64_t painted = settle(lumiverPaints);
        const Counts shown{form.Level.listCount(), form.Music.listCount(),
                           form.Tileset.listCount()};
        // The number on the label is checked along with the list lengths, to show that the counts
        // were written too.
        if (!(shown == expected) || form.LevelCount.caption().toInt() != expected.levels)
            throw std::runtime_error("Dir1 showed other counts than the folder holds");
        // Zero stands for no paint at all, and must be caught before it is used in the
        // subtraction.
        if (!painted)
            throw std::runtime_error("the main window did not paint the folder");
        return double(painted - start);
    };
    auto floorOpens = [&](const std::string& path, const Counts& expected) {
        showFolder(plain, qpath(empty));
        settle(floorPaints);
        const std::int64_t start = nowNs();
        showFolder(plain, qpath(path));
        const std::int64_t painted = settle(floorPaints);
        // The form's lists serve here as keys for finding the plain lists with the same patterns.
        const Counts found{plainList(plain, form.Level).model->rowCount(),
                           plainList(plain, form.Music).model->rowCount(),
                           plainList(plain, form.Tileset).model->rowCount()};
        if (!(found == expected) || !painted)
            throw std::runtime_error("the folder floor found other counts");
        return double(painted - start);
    };

    for (const bool allGame : {false, true}) {
        const char* mix = allGame ? "all game files" : "a tenth game files";
        // Keeps the folders of the two mixes apart.
        const std::string suffix = allGame ? "-game" : "";
        // The 10,000 files stay for the cost per entry, opened in turn with
        // the 300,000 so that the machine's drift reaches both alike.
        const std::string path10k = ctx.largeDir + "/folder-10000" + suffix;
        Counts counts10k;
        // The order matters: 10,000 has to come before 300,000, which needs that folder and its
        // counts.
        for (const int size : {1000, 10000, 100000, 300000}) {
            const std::string path = ctx.largeDir + "/folder-" + std::to_string(size) + suffix;
            const Counts expected = makeGameFolder(path, size, allGame);
            if (size == 10000)
                counts10k = expected;
            // These stay empty except in the 300,000 pass, where they collect the openings of the
            // smaller folder.
            std::vector<double> lumiver10k, floor10k;
            auto lumiver = [&] {
                // The smaller folder goes first and its time is stored on the side; the returned
                // time is that of the large one alone. Both windows thus end a round showing the
                // large folder.
                if (size == 300000)
                    lumiver10k.push_back(lumiverOpens(path10k, counts10k));
                return lumiverOpens(path, expected);
            };
            auto floor = [&] {
                if (size == 300000)
                    floor10k.push_back(floorOpens(path10k, counts10k));
                return floorOpens(path, expected);
            };
            // Warm: the folder's entries in the kernel's caches, the code
            // paged in; and a check that both list the same.
            alternate(size >= 100000 ? 1 : 2, lumiver, floor);
            // Has to run here, while both windows still show the folder from the warm-up.
            checkSameLists(form, plain);
            // Drops the warm-up samples, which the medians below would otherwise include.
            lumiver10k.clear();
            floor10k.clear();
            // Small folders are cheap: more rounds where a busy machine
            // moves the figure most.
            const int rounds = ctx.quick ? 3 : size <= 10000 ? 15 : 7;
            const Paired p = alternate(rounds, lumiver, floor);
            const double l = p.lumiverMedian(), f = p.floorMedian();

            char figure[96];
            std::snprintf(figure, sizeof figure, "open a folder of %s files, %s", sizeName(size),
                          mix);
            // The verdict rests on the ratio of medians: 57 ms against 50 ms is 1.14 and meets the
            // target.
            Row row{figure, formatTime(l), formatTime(f), l / f, "<= 1.2", atMost(l / f, 1.2), {}};
            if (size == 1000 && !allGame)
                row.note = "Dir1.openFolder until the window has painted, median of " +
                           std::to_string(p.lumiver.size()) +
                           " openings each (7 from 100,000 on), warm cache, on tmpfs; floor: one "
                           "readdir pass, names decoded and sorted on keys folded once, "
                           "QStringListModel lists";
            report.add(row);

            if (size == 300000) {
                // Medians become nanoseconds per entry. If 300,000 files take 300 ms and 10,000
                // take 8 ms, that is 1000 ns against 800 ns, a growth of 1.25, within the limit of
                // 1.5.
                const double l10k = median(lumiver10k) / 10000, f10k = median(floor10k) / 10000;
                const double growth = (l / size) / l10k;
                char floorGrowth[16];
                std::snprintf(floorGrowth, sizeof floorGrowth, " (%.2fx)", (f / size) / f10k);
                Row entry{"  cost per entry at 300,000 against 10,000",
                          formatTime(l / size) + " / " + formatTime(l10k),
                          formatTime(f / size) + " / " + formatTime(f10k) + floorGrowth,
                          growth,
                          "<= 1.5",
                          atMost(growth, 1.5),
                          {}};
                if (!allGame)
                    entry.note = "ratio: Lumiver's cost per entry at 300,000 over its own at "
                                 "10,000, the two opened in turn; the floor's two beside it, with "
                                 "its own growth";
                report.add(entry);
                // Done once, for the mix of game files alone, and before the folder is removed
                // below, since the measurement needs it.
                if (allGame)
                    benchFolderMemory(report, ctx, path, empty);
            }
            // Both windows leave the folder before it is deleted, so neither is left showing files
            // that are gone.
            form.Dir1.openFolder(qpath(empty));
            showFolder(plain, qpath(empty));
            settle(lumiverPaints);
            settle(floorPaints);
            // The 10,000 files are kept for the 300,000 pass and removed after the loop over
            // sizes.
            if (size != 10000)
                removeTree(path);
        }
        removeTree(path10k);
    }
    delete plain.window;
}

} // namespace lumiver::bench
