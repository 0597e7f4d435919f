// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume_key.h"

#include <QByteArray>
#include <QByteArrayList>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/file_names.h"

namespace lumiver {

namespace {

// "\040" in the table is a blank of the path, and so on.
QByteArray unescaped(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so that the value fits in one byte: "\040" gives 0 << 6 | 4
        // << 3 | 0 = 32. A backslash with fewer than three characters after it is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mount points of /proc/self/mountinfo, which the kernel makes up on
// reading and marks (POLLPRI) when a mount comes or goes.
class MountPoints {
public:
    // One lock covers the check, the reread and the search, and the answer is a copy, so a later
    // reread cannot pull it away.
    QString keyOf(const QString& path) {
        std::lock_guard lock(mutex_);
        if (changed())
            read();
        const QString* best = nullptr;
        for (const QString& point : points_) {
            if (lies(path, point) && (!best || point.size() > best->size()))
                best = &point;
        }
        return best ? *best : QStringLiteral("/");
    }

private:
    static bool lies(const QString& path, const QString& point) {
        if (point == u"/")
            return true;
        // The character after the match must be a separator, or "/media/ab" would count as lying
        // on "/media/a".
        return path.startsWith(point) &&
               (path.size() == point.size() || path[point.size()] == kSeparator);
    }

    // The first call opens the table and reports a change so that it gets read at all. If the open
    // fails, fd_ stays negative and the next call tries again; until then keyOf() answers "/".
    bool changed() {
        if (fd_ < 0) {
            fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            return true;
        }
        pollfd p{fd_, POLLPRI, 0};
        // The zero timeout makes this a mere look that does not wait.
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
    }

    void read() {
        points_.clear();
        // The descriptor stays open because the change mark belongs to it, so each reread must
        // rewind first.
        if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
            return;
        QByteArray table;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            table.append(buffer, n);
        }
        for (const QByteArray& line : table.split('\n')) {
            // id, parent, major:minor, root, mount point, ...
            const QList<QByteArray> fields = line.split(' ');
            // Mount points get the same normalizing as the path in volumeKeyOf(), which the text
            // comparison relies on. The empty piece after the last newline has too few fields and
            // drops out.
            if (fields.size() > 4)
                points_.push_back(normalizeDirectory(decodeName(unescaped(fields[4]))));
        }
    }

    std::mutex mutex_;
    int fd_ = -1;
    std::vector<QString> points_;
};

} // namespace

QString volumeKeyOf(const QString& path) {
    // Never deleted, so calls made while the process is shutting down still find it.
    static MountPoints* table = new MountPoints;
    return table->keyOf(normalizeDirectory(path));
}

} // namespace lumiver
