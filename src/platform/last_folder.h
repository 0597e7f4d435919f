#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumiver {

// The one thing kept between runs: the source folder shown when Lumiver last
// ended normally, as the bytes of its path, in the settings of organisation
// and application "lumiver".

// The kept folder, or nothing when none was kept.
std::optional<QByteArray> keptFolder();
void keepFolder(const QString& path);

} // namespace lumiver
