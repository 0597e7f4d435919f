// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/last_folder.h"

#include <QSettings>

#include "platform/system/file_names.h"

namespace lumiver {

namespace {

constexpr const char* kKey = "lastSourceFolder";

// Named in full, so it reads and writes the same file before QApplication
// exists.
QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "lumiver", "lumiver");
}

} // namespace

std::optional<QByteArray> keptFolder() {
    const QVariant value = settings().value(kKey);
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

void keepFolder(const QString& path) {
    QSettings s = settings();
    s.setValue(kKey, encodeName(path));
    s.sync();
}

} // namespace lumiver
