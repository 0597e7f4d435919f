// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stand_ins.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumiver::test {

namespace {

const QByteArray kPrefix = "run.";

std::string printable(const QByteArray& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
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

bool writeStandIn(const QByteArray& path, const QByteArray& name, const QByteArray& records,
                  const QByteArray& afterRecord) {
    QByteArray script = "#!/bin/sh\n"
                        "t='@RECORDS@/.writing.'$$\n"
                        "{ printf '%s\\0' '@NAME@' \"$$\" \"$(pwd -P)\" \"${WINEPREFIX-(unset)}\" "
                        "\"$#\"\n"
                        "  for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$t\"\n"
                        "command -p mv \"$t\" '@RECORDS@/@RUN@'$$\n";
    script.replace("@RECORDS@", records).replace("@NAME@", name).replace("@RUN@", kPrefix);
    script += afterRecord;
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
        return false;
    f.close();
    return ::chmod(path.constData(), 0755) == 0;
}

bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return ok && ::chmod(path.constData(), mode) == 0;
}

QByteArray realPath(const QByteArray& path) {
    char buf[PATH_MAX];
    return ::realpath(path.constData(), buf) ? QByteArray(buf) : QByteArray();
}

std::vector<ProgramRun> takeRuns(const QByteArray& records) {
    std::vector<QByteArray> names;
    if (DIR* dir = ::opendir(records.constData())) {
        while (const dirent* e = ::readdir(dir)) {
            if (QByteArray(e->d_name).startsWith(kPrefix))
                names.push_back(e->d_name);
        }
        ::closedir(dir);
    }
    std::vector<std::pair<std::pair<qint64, qint64>, ProgramRun>> found;
    for (const QByteArray& name : names) {
        const QByteArray path = records + "/" + name;
        QFile f(QFile::decodeName(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QList<QByteArray> fields = f.readAll().split('\0');
        struct stat st {};
        ::stat(path.constData(), &st);
        ::unlink(path.constData());
        if (!fields.isEmpty() && fields.back().isEmpty())
            fields.removeLast();
        ProgramRun run;
        if (fields.size() >= 5) {
            run.name = fields[0];
            run.pid = pid_t(fields[1].toInt());
            run.folder = fields[2];
            run.winePrefix = fields[3];
            EXPECT_EQ(fields[4].toInt(), fields.size() - 5)
                << "a garbled record " << path.constData();
            run.arguments = fields.mid(5);
        } else {
            ADD_FAILURE() << "a garbled record " << path.constData();
        }
        found.push_back({{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)}, std::move(run)});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ProgramRun> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

} // namespace lumiver::test
