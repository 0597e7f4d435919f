// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/font_configuration.h"

#include <QDir>
#include <QFile>

namespace lumiver {

QList<QByteArray> readFontFiles(const QString& folder) {
    QList<QByteArray> fonts;
    // Picked by hand, not by QDir's name filters: those match by regular
    // expression, and the stack Qt keeps for that per thread is freed wrongly
    // by mingw's runtime as this thread ends (the Windows program crashed at
    // random at its start).
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (!name.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) &&
            !name.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive))
            continue;
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            fonts.append(file.readAll());
    }
    return fonts;
}

} // namespace lumiver
