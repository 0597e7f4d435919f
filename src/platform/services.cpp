// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "platform/application.h"
#include "platform/file_names.h"
#include "platform/file_services.h"
#include "platform/launcher.h"
#include "platform/long_work.h"
#include "platform/message_box.h"

namespace lumiver {

namespace {
SystemServices* installed = nullptr;
} // namespace

SystemServices& services() {
    static SystemServices real;
    return installed ? *installed : real;
}

void installServices(SystemServices* replacement) { installed = replacement; }

void SystemServices::messageBox(const QString& text) {
    PlainMessageBox box(text);
    Application::execModal(box);
}

namespace {

// The last name of a path, isolated for a sentence.
QString lastName(const QString& path) { return isolatedName(path.section(u'/', -1)); }

} // namespace

// Each service runs on the worker of the volume it acts on, with what it
// needs copied into the work: Cancel can leave the work to end alone.

std::int64_t SystemServices::fileLength(const QString& path, const FolderId& folder) {
    return runLongWork(
        {"Reading the size of " + lastName(path), LongWork::Unit::None, path},
        [path, folder](Progress&) { return fileservices::fileLength(path, folder); });
}

void SystemServices::deleteFile(const QString& path, const FolderId& folder) {
    runLongWork(
        {"Deleting " + lastName(path), LongWork::Unit::None, path},
        [path, folder](Progress& progress) { fileservices::deleteFile(path, folder, &progress); });
}

void SystemServices::copyFile(const QString& source, const QString& target,
                              const FolderId& sourceFolder, const FolderId& targetFolder) {
    runLongWork({"Copying " + lastName(source), LongWork::Unit::Bytes, source},
                [source, target, sourceFolder, targetFolder](Progress& progress) {
                    fileservices::copyFile(source, target, sourceFolder, targetFolder, &progress);
                });
}

long SystemServices::launch(const StartLine& line, int /*windowStyle*/, const FolderId& folder) {
    // A web or mail address has no folder to look in: it starts at once.
    const QString where = launcher::lookUpFolder(line);
    std::shared_ptr<launcher::Prepared> prepared =
        where.isEmpty()
            ? launcher::prepareLaunch(line, folder)
            : runLongWork(
                  {"Looking for " + lastName(line.parts()->item), LongWork::Unit::None, where},
                  [line, folder](Progress&) { return launcher::prepareLaunch(line, folder); });
    return launcher::startPrepared(*prepared);
}

std::intptr_t SystemServices::shellExecute(void* /*owner*/, const char* operation, const char* file,
                                           const char* /*parameters*/, const char* directory,
                                           int /*showCommand*/, const FolderId& folder) {
    const QString where = launcher::documentFolder(file, directory);
    std::shared_ptr<launcher::Prepared> prepared;
    if (where.isEmpty()) {
        prepared = launcher::prepareOpen(operation, file, directory, folder);
    } else {
        // The strings the caller holds only for the length of this call.
        const QByteArray op = operation ? QByteArray(operation) : QByteArray();
        const bool hasOperation = operation != nullptr;
        const QByteArray name(file);
        const QByteArray in = directory ? QByteArray(directory) : QByteArray();
        const bool hasDirectory = directory != nullptr;
        prepared =
            runLongWork({"Looking for " + lastName(decodeName(name)), LongWork::Unit::None, where},
                        [op, hasOperation, name, in, hasDirectory, folder](Progress&) {
                            return launcher::prepareOpen(
                                hasOperation ? op.constData() : nullptr, name.constData(),
                                hasDirectory ? in.constData() : nullptr, folder);
                        });
    }
    return launcher::startOpen(*prepared);
}

void SystemServices::endApplication() { Application::end(); }

} // namespace lumiver
