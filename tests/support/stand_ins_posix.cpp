// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stand_ins.h"

#include <QFile>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver::test {

namespace {

const QByteArray kPrefix = "run.";

} // namespace

bool writeStandIn(const QByteArray& path, const QByteArray& name, const QByteArray& records,
                  const QByteArray& afterRecord) {
    // command -p finds mv whatever PATH holds. ${WINEPREFIX-(unset)} has no colon, so a set but
    // empty value is recorded as empty.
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

QByteArray programFile(const QByteArray& base) { return base; }

bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    // open applies the umask and leaves an existing file's mode alone, so chmod sets the exact
    // one.
    return ok && ::chmod(path.constData(), mode) == 0;
}

QByteArray realPath(const QByteArray& path) {
    char buf[PATH_MAX];
    return ::realpath(path.constData(), buf) ? QByteArray(buf) : QByteArray();
}

} // namespace lumiver::test
