// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/directory_reader.h"

#include <QStringList>
#include <algorithm>

#include "platform/system/not_available.h"

namespace lumiver {

// Stub until FindFirstFileExW reads folders here: every reading fails with
// a sentence, so the lists stay empty.
std::shared_ptr<FolderEntries> readFolderEntries(const QString&, Progress*) {
    notAvailable("Reading folders");
}

// Stub: no reading is shared yet; each list asks for its own.
SharedFolderReading::SharedFolderReading() : outer_(nullptr) {}
SharedFolderReading::~SharedFolderReading() = default;
std::shared_ptr<FolderEntries> SharedFolderReading::find(const QString&) { return nullptr; }
void SharedFolderReading::keep(std::shared_ptr<FolderEntries>) {}
void SharedFolderReading::markUnanswered(const QString&) {}
bool SharedFolderReading::unanswered(const QString&) { return false; }

// Stub: the pattern rules come with the reading; nothing matches before.
std::vector<QByteArray> splitPatterns(const QString&) { return {}; }
bool matchesPattern(const QByteArray&, const QByteArray&) { return false; }

// Stub: an ordinary case-blind order until the reading's own comes.
void sortCaseInsensitive(std::vector<QString>& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// Stub: the working folder is not checked yet.
QString workingFolderProblem() { return QString(); }

} // namespace lumiver
