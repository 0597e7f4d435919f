// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/folder_opens.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace lumiver::test {

FolderOpens::FolderOpens(const QByteArray& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Closings are watched too: the kernel merges an event with an identical
    // one still unread, and a closing in between keeps two openings apart.
    if (fd_ < 0 ||
        ::inotify_add_watch(fd_, folder.constData(), IN_OPEN | IN_CLOSE_NOWRITE | IN_ONLYDIR) < 0)
        throw std::runtime_error("cannot watch " + folder.toStdString());
}

FolderOpens::~FolderOpens() {
    if (fd_ >= 0)
        ::close(fd_);
}

int FolderOpens::take() {
    int opens = 0;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return opens;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // The folder itself carries no name; its entries do.
            if (e->len == 0 && (e->mask & IN_OPEN))
                ++opens;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

} // namespace lumiver::test
