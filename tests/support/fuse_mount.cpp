// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fuse_mount.h"

#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/tmpfs.h"

#ifndef LUMIVER_TEST_SUPPORT_DIR
#error "LUMIVER_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace lumiver::test {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// The root of a mounted file system has another device number than the folder above it. If either
// cannot be read, the answer is no.
bool mountedOn(const QByteArray& where) {
    struct stat at {
    }, parent{};
    return ::stat(where.constData(), &at) == 0 &&
           ::stat((where + "/..").constData(), &parent) == 0 && at.st_dev != parent.st_dev;
}

} // namespace

// Whatever is lacking is put into why_ instead of thrown, and the checks come before the fork, so
// no server is left behind when one fails.
FuseMount::FuseMount(const QByteArray& backing, const QByteArray& where) : where_(where) {
    if (!runningAsRoot()) {
        why_ = "mounting a FUSE file system here needs root";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = "no /dev/fuse on this machine";
        return;
    }
    const std::string check = std::string(kPython) + " -c 'import fuse' >/dev/null 2>&1";
    if (std::system(check.c_str()) != 0) {
        why_ = "python3-fuse is not installed";
        return;
    }
    const QByteArray script = LUMIVER_TEST_SUPPORT_DIR "/passthrough_fuse.py";
    const QByteArray root = "root=" + backing;
    // "-f" keeps the server in the foreground: it does not detach into another process, so server_
    // stays the one to wait for and to kill.
    server_ = ::fork();
    if (server_ == 0) {
        const char* args[] = {
            kPython, script.constData(), where.constData(), "-f", "-s", "-o", root.constData(),
            nullptr};
        ::execv(kPython, const_cast<char**>(args));
        ::_exit(127);
    }
    // Mounted once the folder is on a device of its own; a server that ended
    // will never mount it.
    for (int waited = 0; waited < 30000 && !mountedOn(where); waited += 20) {
        int status = 0;
        if (::waitpid(server_, &status, WNOHANG) == server_) {
            // The process has been reaped and its number may be given out again, so the destructor
            // must not wait for it or kill it.
            server_ = -1;
            why_ =
                "the FUSE server ended before it mounted (status " + std::to_string(status) + ")";
            return;
        }
        QTest::qSleep(20);
    }
    // The loop ends on success or after about 30 seconds, so the folder is looked at once more.
    mounted_ = mountedOn(where);
    if (!mounted_)
        why_ = "the FUSE file system did not mount";
}

// The unmount comes first because it is what makes the server end. MNT_DETACH lets it succeed even
// while something still uses the folder.
FuseMount::~FuseMount() {
    ::umount2(where_.constData(), MNT_DETACH);
    if (server_ > 0) {
        // Unmounted, the server ends by itself; one that does not is ended.
        int status = 0;
        // Gives the server about ten seconds. After a kill the last wait blocks, so that no zombie
        // stays behind.
        for (int waited = 0; waited < 10000; waited += 20) {
            if (::waitpid(server_, &status, WNOHANG) == server_)
                return;
            QTest::qSleep(20);
        }
        ::kill(server_, SIGKILL);
        ::waitpid(server_, &status, 0);
    }
}

} // namespace lumiver::test
