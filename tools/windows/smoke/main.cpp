// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include "smoke_window.h"

// What a packaged program needs beside it: its plugins and Qt's translations.
static QByteArray packageReport() {
    QByteArray report;
    QTranslator translator;
    if (!translator.load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        report += "Qt's translations are not beside the program\n";
    if (!QStyleFactory::keys().contains(QStringLiteral("windowsvista")))
        report += "The windowsvista style plugin is not beside the program\n";
    return report.isEmpty() ? QByteArray("ok\n") : report;
}

// With LUMIVER_SMOKE_REPORT naming a file, the program writes there what it
// found once its window is shown, and ends: an installer's test starts it
// from its shortcut, where it can pass no arguments and may not wait.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lumiver::SmokeWindow window;
    window.show();
    const QString reportPath = qEnvironmentVariable("LUMIVER_SMOKE_REPORT");
    if (!reportPath.isEmpty()) {
        QTimer::singleShot(0, &app, [&app, reportPath] {
            QFile report(reportPath + QStringLiteral(".part"));
            if (report.open(QIODevice::WriteOnly) && report.write(packageReport()) > 0 &&
                report.flush())
                report.rename(reportPath);
            app.quit();
        });
    }
    return app.exec();
}
