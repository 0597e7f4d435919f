// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/processes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>
#include <dirent.h>
#include <unistd.h>

namespace lumiver::test {

std::vector<pid_t> zombieChildren() {
    std::vector<pid_t> out;
    const QByteArray self = QByteArray::number(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return out;
    while (const dirent* e = ::readdir(proc)) {
        QFile stat("/proc/" + QString::fromLatin1(e->d_name) + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
            out.push_back(pid_t(QByteArray(e->d_name).toInt()));
    }
    ::closedir(proc);
    return out;
}

bool zombiesCollectedWithin(int boundMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (zombieChildren().empty())
            return true;
        if (waited.elapsed() > boundMs)
            return false;
        QTest::qWait(50);
    }
}

} // namespace lumiver::test
