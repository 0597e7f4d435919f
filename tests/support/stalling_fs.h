// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder whose file system stops answering on command, as a network
// share or a sleeping disk does: a FUSE file system (stalling_fs.py, on
// python3-fuse) that serves a backing folder at a mount point and holds the
// calls the test names until it releases them. A call held there blocks the
// thread that made it in the kernel, as a real stall does. ok() is false,
// with the reason in why(), when the machine cannot mount it (no /dev/fuse,
// no python3-fuse); the test skips with that reason.

#include <QByteArray>
#include <QString>
#include <string>
#include <sys/types.h>

namespace lumiver::test {

class StallingFs {
public:
    // Serves `backing` at `mountPoint`, an empty folder.
    StallingFs(const QByteArray& backing, const QByteArray& mountPoint);
    // Releases every call, unmounts and waits for the server to end.
    ~StallingFs();
    StallingFs(const StallingFs&) = delete;
    StallingFs& operator=(const StallingFs&) = delete;

    bool ok() const { return serving_; }
    const std::string& why() const { return why_; }

    // Holds every `call` (getattr, opendir, readdir, open, read, ...) on the
    // paths of the mount that begin with `prefix` ("/castle.j2l"; "/" for
    // all) until release(), but for the first `skip` of them, which pass.
    // Adds to what is held already.
    void stall(const char* call, const QByteArray& prefix = "/", int skip = 0);
    // Lets every held call go on.
    void release();
    // How many calls are held in the server now.
    int held() const;

private:
    void writeRules();
    QByteArray mountPoint_;
    QByteArray control_;
    QByteArray rules_;
    pid_t server_ = -1;
    bool serving_ = false;
    std::string why_;
};

} // namespace lumiver::test
