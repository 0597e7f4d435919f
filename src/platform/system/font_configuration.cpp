// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/font_configuration.h"

#include <QDir>
#include <QFile>

namespace lumiver {

QList<QByteArray> readFontFiles(const QString& folder) {
    QList<QByteArray> fonts;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                               QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            fonts.append(file.readAll());
    }
    return fonts;
}

} // namespace lumiver
