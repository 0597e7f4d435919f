// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "smoke_window.h"

// With --quit the program ends once its window is shown, with status 0 when
// it found what a packaged program needs beside it (its plugins and Qt's
// translations), so an installer's test can start it and read the result.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lumiver::SmokeWindow window;
    window.show();
    if (!app.arguments().contains(QStringLiteral("--quit")))
        return app.exec();
    QTranslator translator;
    const bool translated = translator.load(QStringLiteral("qtbase_de"),
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    const bool styled = QStyleFactory::keys().contains(QStringLiteral("windowsvista"));
    if (!translated)
        std::fprintf(stderr, "Qt's translations are not beside the program\n");
    if (!styled)
        std::fprintf(stderr, "The windowsvista style plugin is not beside the program\n");
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec() == 0 && translated && styled ? 0 : 1;
}
