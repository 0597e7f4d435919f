// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace lumiver::test {

// Counts the openings of one folder, as the kernel reports them (inotify):
// each reading of a folder's entries opens it once, and a stat of it or of
// a name in it opens nothing, so this is how often the program really read
// the folder. Openings of files inside the folder are not counted.
class FolderOpens {
public:
    explicit FolderOpens(const QByteArray& folder);
    ~FolderOpens();
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    // The openings since the watch began or since the last call.
    int take();

private:
    int fd_ = -1;
};

} // namespace lumiver::test
