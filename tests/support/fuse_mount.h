// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A FUSE file system (support/passthrough_fuse.py) mounted on an empty
// folder for the length of a test, passing every call on to a backing
// folder: a real file system of this kernel that takes no unnamed files
// (O_TMPFILE). Needs root, /dev/fuse and python3-fuse; ok() is false, with
// the reason in why(), when it could not be mounted, and the test skips.

#include <QByteArray>
#include <string>
#include <sys/types.h>

namespace lumiver::test {

class FuseMount {
public:
    FuseMount(const QByteArray& backing, const QByteArray& where);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    QByteArray where_;
    pid_t server_ = -1;
    bool mounted_ = false;
    std::string why_;
};

} // namespace lumiver::test
