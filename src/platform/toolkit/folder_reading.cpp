// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/folder_reading.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/system/file_names.h"
#include "platform/toolkit/handler.h"
#include "platform/toolkit/long_work.h"
#include "platform/toolkit/services.h"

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

// The patterns of the file lists that exist, by list.
std::vector<std::pair<const void*, std::vector<QByteArray>>>& shownPatterns() {
    static std::vector<std::pair<const void*, std::vector<QByteArray>>> patterns;
    return patterns;
}

// What a reading keeps besides the folders: the names any file list shows,
// and those of `wanted`.
std::vector<QByteArray> patternsToKeep(const std::vector<QByteArray>& wanted) {
    std::vector<QByteArray> keep = wanted;
    for (const auto& [list, patterns] : shownPatterns()) {
        for (const QByteArray& p : patterns) {
            if (std::find(keep.begin(), keep.end(), p) == keep.end())
                keep.push_back(p);
        }
    }
    return keep;
}

// What a list takes from a reading of its folder: the one the scope keeps
// when it kept what the list shows (taken in place when that looks nothing
// up), or a new one read on the worker and kept for the other lists.
template <class Result, class Take, class LooksUp>
Result takeFromReading(const QString& directory, const std::vector<QByteArray>& wanted, Take take,
                       LooksUp looksUp) {
    if (std::shared_ptr<FolderEntries> shared = SharedFolderReading::find(directory);
        shared && shared->keeps(wanted)) {
        if (!looksUp(*shared))
            return take(*shared);
        return waitFor(directory, [shared, take](Progress&) { return take(*shared); });
    }
    struct Read {
        std::shared_ptr<FolderEntries> entries;
        Result result;
    };
    Read read =
        waitFor(directory, [directory, take, keep = patternsToKeep(wanted)](Progress& progress) {
            Read out;
            out.entries = readFolderEntries(directory, &progress, &keep);
            out.result = take(*out.entries);
            return out;
        });
    SharedFolderReading::keep(std::move(read.entries));
    return std::move(read.result);
}

} // namespace

void showPatterns(const void* list, std::vector<QByteArray> patterns) {
    forgetPatterns(list);
    shownPatterns().emplace_back(list, std::move(patterns));
}

void forgetPatterns(const void* list) {
    auto& all = shownPatterns();
    all.erase(
        std::remove_if(all.begin(), all.end(), [list](const auto& p) { return p.first == list; }),
        all.end());
}

Subfolders readSubfoldersWaiting(const QString& directory) {
    return takeFromReading<Subfolders>(
        directory, {}, [](FolderEntries& entries) { return entries.subfolders(); },
        [](const FolderEntries& entries) { return entries.looksUpFolders(); });
}

MatchingFiles readFilesWaiting(const QString& directory, const std::vector<QByteArray>& patterns) {
    return takeFromReading<MatchingFiles>(
        directory, patterns, [patterns](FolderEntries& entries) { return entries.files(patterns); },
        [&patterns](const FolderEntries& entries) { return entries.looksUp(patterns); });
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
