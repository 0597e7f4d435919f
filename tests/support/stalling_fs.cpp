// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stalling_fs.h"
#include "support/waiting.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumiver::test {

namespace {

// pythonHasFuse() spells out the same path in its command; the two must agree, or the module is
// looked for in another interpreter than the one run.
constexpr const char* kPython = "/usr/bin/python3";

// A missing or unreadable file reads as empty, which held() turns into 0.
QByteArray readFile(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool pythonHasFuse() {
    const int status = std::system("/usr/bin/python3 -c 'import fuse' >/dev/null 2>&1");
    return status == 0;
}

} // namespace

// Every early return leaves serving_ false and the reason in why_, before a server has been
// started.
StallingFs::StallingFs(const QByteArray& backing, const QByteArray& mountPoint)
    : mountPoint_(mountPoint) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = "no usable /dev/fuse on this machine";
        return;
    }
    if (::access(kPython, X_OK) != 0 || !pythonHasFuse()) {
        why_ = "python3-fuse is not installed";
        return;
    }
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char pattern[] = "/tmp/lumiver-stall-XXXXXX";
    if (!::mkdtemp(pattern)) {
        why_ = "no folder for the file system's control";
        return;
    }
    control_ = pattern;
    const QByteArray log = control_ + "/log";
    server_ = ::fork();
    if (server_ == 0) {
        // The server's output goes to the log, which why_ quotes if it ends before it is ready. A
        // failed execv ends the child with 127 and is seen the same way.
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        const char* args[] = {kPython,
                              LUMIVER_STALLING_FS,
                              backing.constData(),
                              control_.constData(),
                              mountPoint_.constData(),
                              nullptr};
        ::execv(kPython, const_cast<char**>(args));
        ::_exit(127);
    }
    bool ended = false;
    // Waits for the server's ready file or its end, whichever comes first. WNOHANG keeps the check
    // from blocking while the server starts.
    waitUntil([&] {
        serving_ = ::access((control_ + "/ready").constData(), F_OK) == 0;
        int status = 0;
        ended = !serving_ && ::waitpid(server_, &status, WNOHANG) == server_;
        return serving_ || ended;
    });
    if (ended) {
        // The waitpid above has already reaped it, so the destructor must not signal or wait for
        // that process id.
        server_ = -1;
        why_ = "the FUSE file system did not start: " + readFile(log).trimmed().toStdString();
    } else if (!serving_) {
        // The server still runs here, so server_ is kept and the destructor unmounts and ends it.
        why_ = "the FUSE file system did not come up";
    }
}

StallingFs::~StallingFs() {
    // Held calls are let go first, so that the server is not kept from ending by them.
    release();
    if (server_ > 0) {
        // Lazily: a thread of the program may still be on its way out of it.
        const QByteArray command = "fusermount -u -z '" + mountPoint_ + "' 2>/dev/null";
        if (std::system(command.constData()) != 0)
            ::umount2(mountPoint_.constData(), MNT_DETACH);
        int status = 0;
        // Any result but 0 ends the wait: the server was reaped or there is none to wait for. One
        // that outlasts the wait is killed and then reaped.
        if (!waitUntil([&] { return ::waitpid(server_, &status, WNOHANG) != 0; })) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, &status, 0);
        }
    }
    if (!control_.isEmpty()) {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(control_.toStdString(), ignored);
    }
}

void StallingFs::writeRules() {
    // Written aside and renamed into place, so a reader of the rules sees the old list or the new
    // one, never half a line.
    const QByteArray temporary = control_ + "/.stall";
    QFile file(QFile::decodeName(temporary));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(rules_);
        file.close();
    }
    ::rename(temporary.constData(), (control_ + "/stall").constData());
}

void StallingFs::stall(const char* call, const QByteArray& prefix, int skip) {
    // One rule a line: stall("read", "/castle.j2l", 2) adds "read /castle.j2l 2". The whole list
    // is written again, so earlier rules stay in force.
    rules_ += QByteArray(call) + ' ' + prefix + ' ' + QByteArray::number(skip) + '\n';
    writeRules();
}

void StallingFs::release() {
    // Empty when the constructor gave up before making the control folder; there are no rules to
    // remove then.
    if (control_.isEmpty())
        return;
    // Forgotten here as well as on disk, or the next stall() would bring the old rules back.
    rules_.clear();
    ::unlink((control_ + "/stall").constData());
}

int StallingFs::held() const { return readFile(control_ + "/stalled").trimmed().toInt(); }

} // namespace lumiver::test
