// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/last_folder.h"

namespace lumiver {

namespace {

constexpr int kUsageError = 2;
constexpr int kNoDisplay = 1;

constexpr const char* kUsage =
    "Usage: lumiver [--resume] [FOLDER]\n"
    "Lists the levels, music files and tilesets of a Jazz 2 folder.\n"
    "\n"
    "  FOLDER         start in this folder\n"
    "  --resume       start in the folder shown when Lumiver last ended\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n";

void say(const std::string& line) { std::fprintf(stderr, "lumiver: %s\n", line.c_str()); }

// Why `path` cannot be listed, or empty when it can.
std::string unreadableFolder(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "not a folder";
    if (::access(path.constData(), R_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

// Qt's default platforms need a display server; without one, Qt would abort
// with a page of advice. Any other platform (offscreen, vnc, ...) is the
// user's explicit choice and is left to Qt.
bool displayMissing() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty())
        return true;
    for (const QByteArray& entry : chosen.split(';')) {
        const QByteArray name = entry.split(':').front().trimmed();
        if (name != "xcb" && !name.startsWith("wayland"))
            return false;
    }
    return true;
}

// Between the command line and a working QApplication, Qt's messages are
// held back: if its platform cannot start (a display that does not answer),
// the user gets one line and status 1 rather than an abort and a page of
// advice.
struct Held {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString message;
};
QtMessageHandler previousHandler = nullptr;
std::vector<Held>* held = nullptr;
bool guarding = false;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt's first complaint names the cause (the display it could not
        // reach, a missing plugin); its last one only gives up.
        const QString& cause = held->empty() ? message : held->front().message;
        say("cannot open a window: " + cause.split('\n').front().toStdString());
        std::_Exit(kNoDisplay);
    }
    held->push_back(
        {type, context.file, context.function, context.category, context.line, message});
}

void guardStart() {
    held = new std::vector<Held>;
    guarding = true;
    previousHandler = qInstallMessageHandler(holdMessage);
}

} // namespace

void windowSystemOpened() {
    if (!guarding)
        return;
    guarding = false;
    qInstallMessageHandler(previousHandler);
    for (const Held& m : *held) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        qt_message_output(m.type, context, m.message);
    }
    delete held;
    held = nullptr;
}

std::optional<int> takeCommandLine(int argc, char** argv) {
    bool resume = false;
    std::optional<QByteArray> folder;
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
        } else if (!operandsOnly && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!operandsOnly && (arg == "--version" || arg == "-v")) {
            std::printf("lumiver %s\n", LUMIVER_VERSION);
            return 0;
        } else if (!operandsOnly && arg == "--resume") {
            resume = true;
        } else if (!operandsOnly && arg.startsWith('-') && arg != "-") {
            say("unknown option '" + arg.toStdString() + "' (lumiver --help lists the options)");
            return kUsageError;
        } else if (folder) {
            say("one folder at most, not also '" + arg.toStdString() + "'");
            return kUsageError;
        } else {
            folder = arg;
        }
    }

    if (folder) {
        std::string why = unreadableFolder(*folder);
        if (why.empty() && ::chdir(folder->constData()) != 0)
            why = std::strerror(errno);
        if (!why.empty()) {
            say("cannot open the folder '" + folder->toStdString() + "': " + why);
            return kUsageError;
        }
    } else if (resume) {
        // A kept folder that has gone leaves the working folder as it is.
        const std::optional<QByteArray> kept = keptFolder();
        if (kept && !kept->isEmpty() && unreadableFolder(*kept).empty() &&
            ::chdir(kept->constData()) != 0) {
            // Gone between the check and the move: the working folder stays.
        }
    }

    if (displayMissing()) {
        say("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return kNoDisplay;
    }
    guardStart();
    return std::nullopt;
}

} // namespace lumiver
