// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launch_line.h"

namespace lumiver {

namespace {
const QString kStart = QStringLiteral("start ");
} // namespace

StartLine StartLine::of(const QString& item) { return StartLine(kStart + item, item.size()); }

StartLine StartLine::of(const QString& item, const QString& rest) {
    return StartLine(kStart + item + u' ' + rest, item.size());
}

std::optional<StartLine::Parts> StartLine::parts() const {
    const qsizetype itemEnd = kStart.size() + itemLength_;
    if (!text_.startsWith(kStart) || itemLength_ <= 0 || itemEnd > text_.size())
        return std::nullopt;
    Parts p{text_.mid(kStart.size(), itemLength_), {}};
    // After the item comes either the end of the line or the one joining blank.
    if (itemEnd < text_.size())
        p.rest = text_.mid(itemEnd + 1);
    return p;
}

} // namespace lumiver
