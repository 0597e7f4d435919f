// SPDX-License-Identifier: GPL-3.0-or-later
// lumiver-snapshot [--ratio N] [--at FOLDER] DIR: renders Lumiver's windows
// offscreen to PNG files in DIR, over a small demo game folder, for the README
// and the tests' reference pictures. The demo folder is made in a temporary
// folder, or below FOLDER (an empty folder) so that the path the window shows
// is the same on every run.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <string>
#include <variant>

#include "app/compose.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/window.h"
#include "windows/form1.h"
#include "windows/form1_events.h"
#include "windows/frm_splash.h"

namespace {

void makeDemoFolder(const QString& root) {
    const char* files[] = {"castle1.j2l", "castle2.j2l", "carrot1.j2l", "labrat1.j2l",
                           "medivo1.j2l", "castle.j2b",  "boss1.j2b",   "intro.it",
                           "castle1.j2t", "carrot1.j2t", "jazz2.exe",   "jcs.exe"};
    for (const char* name : files) {
        QFile f(root + "/" + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(12345, 'x'));
    }
    for (const char* sub : {"Jazz2", "Jazz2/Data", "Jazz2/Music", "Jazz2/Tiles"})
        QDir(root).mkpath(sub);
}

// Saves the window's picture, which must hold `ratio` device pixels per
// logical pixel: a high-DPI rendering that Qt quietly scaled down would be
// no high-DPI rendering at all.
bool save(QWidget* window, double ratio, const QString& path) {
    QTest::qWait(50);
    const QPixmap shot = window->grab();
    const QSize expected(qRound(window->width() * ratio), qRound(window->height() * ratio));
    if (!qFuzzyCompare(shot.devicePixelRatio(), ratio) || shot.size() != expected) {
        std::printf("FAILED %s: %dx%d pixels at ratio %g, expected %dx%d at ratio %g\n",
                    qPrintable(path), shot.width(), shot.height(), shot.devicePixelRatio(),
                    expected.width(), expected.height(), ratio);
        return false;
    }
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

constexpr const char* kUsage = "usage: lumiver-snapshot [--ratio N] [--at FOLDER] DIR\n";

// What the command line asks for; the options may stand before or after DIR.
struct Options {
    QString dir;
    QString ratio = "1";
    QString at;
};

// The options, or the exit status when the command line is refused (2) or
// only asked for help (0).
std::variant<Options, int> readOptions(int argc, char** argv) {
    Options options;
    bool haveDir = false;
    bool operandsOnly = false;
    auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "lumiver-snapshot: %s\n%s", why.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
        } else if (!operandsOnly && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!operandsOnly && (arg == "--ratio" || arg == "--at")) {
            if (i + 1 >= argc)
                return refuse(arg.toStdString() + " wants a value");
            (arg == "--ratio" ? options.ratio : options.at) = QString::fromLocal8Bit(argv[++i]);
        } else if (!operandsOnly && arg.startsWith('-') && arg != "-") {
            return refuse("unknown option '" + arg.toStdString() + "'");
        } else if (haveDir) {
            return refuse("one folder to write into, not also '" + arg.toStdString() + "'");
        } else {
            options.dir = QString::fromLocal8Bit(arg);
            haveDir = true;
        }
    }
    if (!haveDir)
        return refuse("no folder to write into");
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const std::variant<Options, int> read = readOptions(argc, argv);
    if (const int* status = std::get_if<int>(&read))
        return *status;
    const Options& options = std::get<Options>(read);
    const QString& ratio = options.ratio;
    const QString& at = options.at;
    bool numeric = false;
    const double scale = ratio.toDouble(&numeric);
    if (!numeric || scale <= 0) {
        std::fprintf(stderr, "lumiver-snapshot: --ratio wants a positive number\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (ratio != "1")
        qputenv("QT_SCALE_FACTOR", ratio.toUtf8());
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();

    const QString out = QDir(options.dir).absolutePath();
    QDir().mkpath(out);
    QTemporaryDir demo;
    const QString game = (at.isEmpty() ? demo.path() : QDir(at).absolutePath()) + "/Games/Jazz2";
    QDir().mkpath(game);
    makeDemoFolder(game);
    const QString started = QDir::currentPath();
    if (!QDir::setCurrent(game))
        return 1;

    const QString suffix = ratio == "1" ? "" : "@" + ratio + "x";
    lumiver::Form1& form = lumiver::Form1::get();
    form.setVisible(true);
    bool ok = save(form.topLevel(), scale, out + "/main-quick-menu" + suffix + ".png");
    lumiver::mnuCopyMenu_Click(form);
    ok = save(form.topLevel(), scale, out + "/main-copy-menu" + suffix + ".png") && ok;
    // The splash's timer would hand over to the main window while its
    // picture is taken.
    lumiver::frmSplash& splash = lumiver::frmSplash::get();
    splash.Timer1.setEnabled(false);
    splash.setVisible(true);
    ok = save(splash.topLevel(), scale, out + "/splash" + suffix + ".png") && ok;
    // Out of the demo folder, which Windows would not remove while it is
    // the working folder.
    QDir::setCurrent(started);
    return ok ? 0 : 1;
}
