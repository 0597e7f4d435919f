// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stand_ins.h"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

#include "support/raw_files.h"

namespace lumiver::test {

namespace {

const QByteArray kPrefix = "run.";

std::string printable(const QByteArray& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes become visible text, so 0x0a prints as \x0a; bytes from 0x80 up pass
        // through, which keeps UTF-8 names readable.
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string describe(const ProgramRun& run) {
    std::string out = printable(run.name) + " in '" + printable(run.folder) + "' with";
    for (const QByteArray& a : run.arguments)
        out += " '" + printable(a) + "'";
    return out;
}

std::vector<std::string> describe(const std::vector<ProgramRun>& runs) {
    std::vector<std::string> out;
    for (const ProgramRun& run : runs)
        out.push_back(describe(run));
    return out;
}

std::vector<ProgramRun> takeRuns(const QByteArray& records) {
    std::vector<QByteArray> names;
    for (const QByteArray& name : entriesOf(records)) {
        if (name.startsWith(kPrefix))
            names.push_back(name);
    }
    std::vector<std::pair<qint64, ProgramRun>> found;
    for (const QByteArray& name : names) {
        const QByteArray path = records + "/" + name;
        const std::optional<std::string> bytes = fileBytes(path);
        if (!bytes)
            continue;
        QList<QByteArray> fields = QByteArray::fromStdString(*bytes).split('\0');
        // Read before the file is removed, since this time orders the runs below.
        const qint64 written = modifiedNs(path);
        QFile::remove(QFile::decodeName(path));
        if (!fields.isEmpty() && fields.back().isEmpty())
            fields.removeLast();
        ProgramRun run;
        // Five fixed fields come first, then the arguments. With a count of 1, six fields mean no
        // command line (6 - 5) and seven mean the last one is it (7 - 6). A shorter record fails
        // the test but still yields an empty run.
        if (fields.size() >= 5) {
            run.name = fields[0];
            run.pid = pid_t(fields[1].toInt());
            run.folder = fields[2];
            run.winePrefix = fields[3];
            // The Windows stand-in adds its whole command line after the
            // arguments.
            const int count = fields[4].toInt();
            EXPECT_TRUE(count == fields.size() - 5 || count == fields.size() - 6)
                << "a garbled record " << path.constData();
            run.arguments = fields.mid(5, count);
            if (count == fields.size() - 6)
                run.commandLine = fields.back();
        } else {
            ADD_FAILURE() << "a garbled record " << path.constData();
        }
        found.push_back({written, std::move(run)});
    }
    // Stable, so records with equal times keep the order entriesOf gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ProgramRun> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

std::vector<ProgramRun> firstRuns(const QByteArray& records, int boundMs) {
    std::vector<ProgramRun> runs;
    (void)QTest::qWaitFor(
        [&] {
            // Taking a record deletes it, so the runs have to be kept across polls.
            for (ProgramRun& run : takeRuns(records))
                runs.push_back(std::move(run));
            return !runs.empty();
        },
        boundMs);
    return runs;
}

} // namespace lumiver::test
