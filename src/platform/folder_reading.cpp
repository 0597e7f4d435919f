// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_reading.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "platform/file_names.h"
#include "platform/handler.h"
#include "platform/long_work.h"
#include "platform/services.h"

namespace lumiver {

namespace {

LongWork reading(const QString& directory) {
    return {"Reading the folder " + isolatedName(directory), LongWork::Unit::Entries, directory};
}

// Runs a reading; one the user stopped marks its folder for the rest of
// the scope.
template <class Read> auto waitFor(const QString& directory, Read read) {
    if (SharedFolderReading::unanswered(directory))
        throw Cancelled();
    try {
        return runLongWork(reading(directory), std::move(read));
    } catch (const Cancelled&) {
        SharedFolderReading::markUnanswered(directory);
        throw;
    }
}

} // namespace

Subfolders readSubfoldersWaiting(const QString& directory) {
    return waitFor(directory, [directory](Progress& progress) {
        return listSubfolders(directory, &progress);
    });
}

MatchingFiles readFilesWaiting(const QString& directory, const std::vector<QByteArray>& patterns) {
    if (std::shared_ptr<FolderEntries> shared = SharedFolderReading::find(directory)) {
        // Filtering what was read needs no worker unless it looks entries up.
        if (!shared->looksUp(patterns))
            return shared->files(patterns);
        return waitFor(directory,
                       [shared, patterns](Progress&) { return shared->files(patterns); });
    }
    struct Read {
        std::shared_ptr<FolderEntries> entries;
        MatchingFiles files;
    };
    Read read = waitFor(directory, [directory, patterns](Progress& progress) {
        Read out;
        out.entries = readFolderEntries(directory, &progress);
        out.files = out.entries->files(patterns);
        return out;
    });
    SharedFolderReading::keep(std::move(read.entries));
    return std::move(read.files);
}

void tellStartFolderDidNotAnswer(const QString& directory) {
    // Each list of the load meets the same folder; the user hears it once.
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    const QString text = "The folder " + isolatedName(directory) +
                         " did not answer, so the lists show nothing of it. Open it again to read "
                         "it once it answers.";
    // After the window's load, not inside it, as every later message.
    QTimer::singleShot(0, QCoreApplication::instance(), [text] {
        pending = false;
        dispatch([text] { services().messageBox(text); });
    });
}

} // namespace lumiver
