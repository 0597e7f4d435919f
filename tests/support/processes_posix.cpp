// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/processes.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <dirent.h>
#include <unistd.h>

namespace lumiver::test {

// Finds this process's children by going through /proc, where a folder with a number for a name is
// a process and its stat line tells the state and the parent's id. A process that is gone before
// its stat can be opened is passed over.
std::vector<ChildProcess> childProcesses() {
    std::vector<ChildProcess> out;
    const QByteArray self = QByteArray::number(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return out;
    while (const dirent* e = ::readdir(proc)) {
        bool numeric = false;
        const int pid = QByteArray(e->d_name).toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat("/proc/" + QString::fromLatin1(e->d_name) + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        // The last bracket ends the name, whatever the name holds: in `12 (a) b) S 7 ...` the
        // fields start two bytes after it, so the state is S and the parent 7.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self)
            out.push_back({pid_t(pid), fields[0].isEmpty() ? '?' : fields[0][0]});
    }
    ::closedir(proc);
    return out;
}

} // namespace lumiver::test
