// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small tmpfs mounted on an empty folder for the length of a test: a file
// system that fills up, or one that is read-only even for root. Mounting
// needs root; ok() is false, with the reason in why(), when the mount could
// not be made, and the test skips with that reason.

#include <QByteArray>
#include <string>

namespace lumiver::test {

// Whether the tests run as root: root passes permission checks, so a test of
// a closed file or folder skips, and mounting a tmpfs needs it.
bool runningAsRoot();

// Writes the file `path` until its file system has no room left.
void fillUp(const QByteArray& path);

class TmpfsMount {
public:
    // `options` as mount(8) takes them, e.g. "size=256k".
    TmpfsMount(const QByteArray& where, const char* options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const QByteArray& where() const { return where_; }
    // Makes the mount read-only: nothing on it can be written or removed,
    // not even by root. False, with the reason in why(), when it failed.
    bool makeReadOnly();
    // Unmounts it now, leaving the empty folder behind, as a volume taken
    // away from its fixed mount point does. False, with the reason in why(),
    // when it failed.
    bool unmount();

private:
    QByteArray where_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace lumiver::test
