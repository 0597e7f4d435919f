// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/command_line.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/command_arguments.h"
#include "platform/system/error_output.h"
#include "platform/system/file_names.h"
#include "platform/system/last_folder.h"
#include "platform/system/start_folder.h"
#include "platform/system/workers.h"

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

void say(const QString& line) { sayOnErrorOutput(line); }

// How long the checks before any window wait for a folder's file system.
constexpr auto kFolderCheckWait = std::chrono::seconds(2);

// A folder to start in, opened and checked, or that it did not answer in time.
struct CheckedFolder {
    StartFolder folder;
    bool answered = true;
};

CheckedFolder openStartFolder(const QByteArray& path) {
    struct Shared {
        std::mutex mutex;
        bool abandoned = false;
        CheckedFolder result;
    };
    auto shared = std::make_shared<Shared>();
    auto job = std::make_shared<Job>([shared, path](Progress&) {
        CheckedFolder result{StartFolder::open(path)};
        std::lock_guard lock(shared->mutex);
        if (!shared->abandoned)
            shared->result = std::move(result);
    });
    if (path.contains('\0'))
        return {StartFolder::open(path)};
    // A worker of the folder's own: no volume is known yet, and one that
    // does not answer must not hold the others.
    if (runOnWorker("start:" + decodeName(path), job) != 0)
        job->run();
    if (!job->waitFor(kFolderCheckWait)) {
        std::lock_guard lock(shared->mutex);
        shared->abandoned = true;
        return {StartFolder(), false};
    }
    std::lock_guard lock(shared->mutex);
    return std::move(shared->result);
}

QString& startNotice() {
    static QString notice;
    return notice;
}

// Said on stderr now, and in the window once it is up.
void noteNoAnswer(const QByteArray& folder) {
    const QString name = decodeName(folder);
    const QString here = workingFolder();
    say("the folder '" + displayName(name) + "' did not answer within two seconds; starting in '" +
        displayName(here) + "'");
    startNotice() = "The folder " + isolatedName(name) +
                    " did not answer within two seconds, so Lumiver started in " +
                    isolatedName(here) + " instead.";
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
        say("cannot open a window: " + cause.split('\n').front());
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

QString takeStartNotice() { return std::exchange(startNotice(), QString()); }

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
    for (const QByteArray& arg : commandArguments(argc, argv)) {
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
            say("unknown option '" + shownName(arg) + "' (lumiver --help lists the options)");
            return kUsageError;
        } else if (folder) {
            say("one folder at most, not also '" + shownName(arg) + "'");
            return kUsageError;
        } else {
            folder = arg;
        }
    }

    if (folder) {
        CheckedFolder start = openStartFolder(*folder);
        if (!start.answered) {
            noteNoAnswer(*folder);
        } else {
            const std::string why = start.folder.enter();
            if (!why.empty()) {
                say("cannot open the folder '" + shownName(*folder) +
                    "': " + QString::fromStdString(why));
                return kUsageError;
            }
        }
    } else if (resume) {
        // A kept folder that has gone leaves the working folder as it is.
        const std::optional<QByteArray> kept = keptFolder();
        if (kept && !kept->isEmpty()) {
            CheckedFolder start = openStartFolder(*kept);
            if (!start.answered)
                noteNoAnswer(*kept);
            else
                // Gone between the check and the move: the working folder stays.
                (void)start.folder.enter();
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
