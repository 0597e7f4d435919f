// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/qt_translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace lumiver {

void installQtTranslations() {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The locale's languages in the user's order of preference (LANGUAGE,
    // then LC_ALL, LC_MESSAGES, LANG), each tried with and without its region.
    if (translator->load(QLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
    // A right-to-left language's catalogue would mirror the window, whose
    // places are fixed and whose own texts stay English.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace lumiver
