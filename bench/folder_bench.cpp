// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a folder: the real Dir1 opening it (Dir1_Change fills the three
// lists and writes the counts) against the readdir floor, at three sizes.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "benches.h"
#include "floor_folder.h"
#include "windows/form1.h"

namespace lumiver::bench {

namespace {

struct Counts {
    int levels = 0, music = 0, tilesets = 0;
    bool operator==(const Counts&) const = default;
};

// A folder of `files` empty files, a tenth of them game files, with names
// in mixed case so that sorting has work to do.
Counts makeGameFolder(const std::string& path, int files) {
    static const char* const kStems[] = {"Castle", "carrot", "Labrat", "medivo", "Tubelec",
                                         "damn",   "colon",  "Jungle", "hell",   "Diam"};
    static const char* const kGame[] = {".j2l", ".J2L", ".j2l", ".j2t", ".J2T",
                                        ".j2b", ".mod", ".S3M", ".xm",  ".it"};
    static const char* const kOther[] = {".txt", ".wav", ".png", ".dat", ".exe",
                                         ".ini", ".pcx", ".zip", ".j2a", ".bak"};
    makeFolder(path);
    Counts c;
    for (int i = 0; i < files; ++i) {
        const unsigned h = unsigned(i) * 2654435761u;
        const char* ext = i % 10 == 0 ? kGame[(i / 10) % 10] : kOther[h % 10];
        char name[64];
        std::snprintf(name, sizeof name, "%s%05u_%d%s", kStems[(h >> 8) % 10], h % 100000, i, ext);
        const std::string full = path + "/" + name;
        const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + full);
        ::close(fd);
        if (i % 10 == 0) {
            const std::string e(ext);
            if (e == ".j2l" || e == ".J2L")
                ++c.levels;
            else if (e == ".j2t" || e == ".J2T")
                ++c.tilesets;
            else
                ++c.music;
        }
    }
    return c;
}

QString qpath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

void benchFolders(Report& report, const Context& ctx, Form1& form) {
    const std::string empty = ctx.workDir + "/folder-empty";
    makeFolder(empty);
    double perEntryAtFirst = 0;
    for (const int size : {1000, 10000, 30000}) {
        const std::string path = ctx.workDir + "/folder-" + std::to_string(size);
        const Counts expected = makeGameFolder(path, size);

        auto lumiver = [&] {
            // From another folder, so that the list really changes.
            form.Dir1.openFolder(qpath(empty));
            QCoreApplication::processEvents();
            const std::int64_t start = nowNs();
            form.Dir1.openFolder(qpath(path));
            const double ns = double(nowNs() - start);
            const Counts shown{form.Level.listCount(), form.Music.listCount(),
                               form.Tileset.listCount()};
            if (!(shown == expected) || form.LevelCount.caption().toInt() != expected.levels)
                throw std::runtime_error("Dir1 showed other counts than the folder holds");
            // The lists' deferred layout and paint, outside the timing.
            QCoreApplication::processEvents();
            return ns;
        };
        auto floor = [&] {
            const std::int64_t start = nowNs();
            const FolderLists lists = floorOpenFolder(path);
            const double ns = double(nowNs() - start);
            const Counts found{int(lists.levels.size()), int(lists.music.size()),
                               int(lists.tilesets.size())};
            if (!(found == expected))
                throw std::runtime_error("the folder floor found other counts");
            return ns;
        };
        // Warm: the folder's entries in the kernel's caches, the code paged in.
        alternate(2, lumiver, floor);
        const Paired p = alternate(ctx.quick ? 3 : 7, lumiver, floor);
        const double l = p.lumiverMedian(), f = p.floorMedian();

        char figure[64];
        std::snprintf(figure, sizeof figure, "open a folder of %s files",
                      size == 1000    ? "1,000"
                      : size == 10000 ? "10,000"
                                      : "30,000");
        Row row{figure, formatTime(l), formatTime(f), l / f, "<= 1.0", atMost(l / f, 1.0), {}};
        if (size == 1000)
            row.note = "Dir1.openFolder, median of " + std::to_string(p.lumiver.size()) +
                       " openings each, warm cache; a tenth are game files";
        report.add(row);

        const double perEntry = l / size;
        Row entry{"  time per entry", formatTime(perEntry), formatTime(f / size), {}, {}, {}, {}};
        if (size == 1000) {
            perEntryAtFirst = perEntry;
            entry.target = "linear";
        } else {
            char ratio[48];
            std::snprintf(ratio, sizeof ratio, "linear (%.2fx 1,000's)",
                          perEntry / perEntryAtFirst);
            entry.target = ratio;
            // Sorting adds a logarithm; anything steeper is not linear.
            entry.verdict = atMost(perEntry / perEntryAtFirst, 2);
        }
        report.add(entry);
        form.Dir1.openFolder(qpath(empty));
        QCoreApplication::processEvents();
        removeTree(path);
    }
}

} // namespace lumiver::bench
