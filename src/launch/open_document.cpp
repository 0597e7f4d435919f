// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/open_document.h"

#include <QByteArray>
#include <cstdint>

#include "platform/system/file_names.h"
#include "platform/toolkit/services.h"

namespace lumiver {

namespace {
constexpr int kShowNormal = 1; // a normal, activated window
} // namespace

void OpenDocument(const QString& path, const FolderId& folder) {
    // Lossless: a name that is not UTF-8 reaches the opener as the bytes it
    // was read as.
    const QByteArray bytes = encodeName(path);
    [[maybe_unused]] const std::intptr_t result = services().shellExecute(
        nullptr, nullptr, bytes.constData(), nullptr, nullptr, kShowNormal, folder);
    // Above 32 means the opener started; what it reports later is told by
    // the services themselves, so the result goes no further.
}

} // namespace lumiver
