// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/start_folder.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/system/fd.h"
#include "platform/system/file_names.h"

namespace lumiver {

// Checks a start folder through one open descriptor and later enters it through the same one, so a
// rename in between cannot lead elsewhere. open() leaves either a descriptor or a reason in the
// result, and enter() acts on whichever is there.
struct StartFolder::Opened {
    Fd fd;
};

StartFolder::StartFolder() = default;
StartFolder::~StartFolder() = default;
StartFolder::StartFolder(StartFolder&&) noexcept = default;
StartFolder& StartFolder::operator=(StartFolder&&) noexcept = default;

StartFolder StartFolder::open(const QByteArray& path) {
    StartFolder result;
    // The system call would stop at the NUL and open a shorter path.
    if (path.contains('\0')) {
        result.why_ = std::strerror(EINVAL);
        return result;
    }
    Fd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        result.why_ = errno == ENOTDIR ? "not a folder" : std::strerror(errno);
    else if (::faccessat(fd.get(), ".", R_OK | X_OK, 0) != 0)
        result.why_ = std::strerror(errno);
    else
        result.opened_ = std::make_unique<Opened>(Opened{std::move(fd)});
    return result;
}

std::string StartFolder::enter() {
    if (!why_.empty())
        return why_;
    // An object that was never opened reports EBADF.
    if (!opened_ || ::fchdir(opened_->fd.get()) != 0)
        return std::strerror(opened_ ? errno : EBADF);
    return {};
}

QString workingFolder() {
    QByteArray buffer(4096, '\0');
    // A path that does not fit in 4096 bytes with its terminator gives an empty name.
    if (!::getcwd(buffer.data(), std::size_t(buffer.size())))
        return QString();
    return decodeName(QByteArray(buffer.constData()));
}

} // namespace lumiver
