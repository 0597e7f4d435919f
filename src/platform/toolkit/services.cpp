// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/services.h"

#include <QPushButton>

#include "platform/system/file_names.h"
#include "platform/system/file_services.h"
#include "platform/system/launcher.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/long_work.h"
#include "platform/toolkit/message_box.h"

namespace lumiver {

namespace {
// Routes the program's calls for system services through one object: the installed replacement, or
// else a static one built when first needed. The real services show their boxes through
// Application::execModal and hand file work to fileservices through runLongWork. The two launching
// services go in two steps, a preparation that runs as long work when there is a folder to look
// in, and then the start, made by the service itself.
SystemServices* installed = nullptr;
} // namespace

SystemServices& services() {
    static SystemServices real;
    // The pointer is read on each call, so a replacement takes effect with the next services()
    // call, while a reference kept from earlier still names the old object.
    return installed ? *installed : real;
}

// Only the pointer is stored: the replacement must stay alive until another one, or nullptr, is
// installed.
void installServices(SystemServices* replacement) { installed = replacement; }

void SystemServices::messageBox(const QString& text) {
    PlainMessageBox box(text);
    Application::execModal(box);
}

bool SystemServices::question(const QString& text, const QString& yes, const QString& no) {
    // NoButton keeps the default OK away, so the two buttons added below are the only answers.
    PlainMessageBox box(text, QMessageBox::NoButton);
    QPushButton* agree = box.addButton(yes, QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(no, QMessageBox::RejectRole);
    // Return, Escape and closing the box all answer `no`.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    Application::execModal(box);
    // Comparing with the agreeing button, not the refusing one, makes any ending without a click
    // on it count as no.
    return box.clickedButton() == agree;
}

namespace {

// The last name of a path, isolated for a sentence.
QString lastName(const QString& path) { return isolatedName(path.section(kSeparator, -1)); }

} // namespace

// Each service runs on the worker of the volume it acts on, with what it
// needs copied into the work: Cancel can leave the work to end alone.

FileDetails SystemServices::fileDetails(const QString& path, const FolderId& folder) {
    return runLongWork(
        {"Reading the size of " + lastName(path), LongWork::Unit::None, path},
        [path, folder](Progress&) { return fileservices::fileDetails(path, folder); });
}

TrashResult SystemServices::moveToTrash(const QString& path, const FolderId& folder,
                                        const FileIdentity& identity) {
    return runLongWork({"Deleting " + lastName(path), LongWork::Unit::None, path},
                       [path, folder, identity](Progress& progress) {
                           return fileservices::moveToTrash(path, folder, identity, &progress);
                       });
}

void SystemServices::deleteForGood(const QString& path, const FolderId& folder,
                                   const FileIdentity& identity) {
    runLongWork({"Deleting " + lastName(path), LongWork::Unit::None, path},
                [path, folder, identity](Progress& progress) {
                    fileservices::deleteForGood(path, folder, identity, &progress);
                });
}

void SystemServices::copyFile(const QString& source, const QString& target,
                              const FolderId& sourceFolder, const FolderId& targetFolder,
                              const FileIdentity& identity) {
    // Of the two paths only the source goes into the description, for the caption and as the path
    // of the work; this is the one service here whose unit is bytes.
    runLongWork({"Copying " + lastName(source), LongWork::Unit::Bytes, source},
                [source, target, sourceFolder, targetFolder, identity](Progress& progress) {
                    fileservices::copyFile(source, target, sourceFolder, targetFolder, identity,
                                           &progress);
                });
}

long SystemServices::launch(const StartLine& line, int /*windowStyle*/, const FolderId& folder) {
    // A web or mail address has no folder to look in: it starts at once.
    const QString where = launcher::lookUpFolder(line);
    // An empty folder means there is nothing to look up on a volume, so the preparation runs right
    // here; both ways give the same kind of result to start from.
    std::shared_ptr<launcher::Prepared> prepared =
        where.isEmpty()
            ? launcher::prepareLaunch(line, folder)
            : runLongWork(
                  {"Looking for " + lastName(line.parts()->item), LongWork::Unit::None, where},
                  [line, folder](Progress&) { return launcher::prepareLaunch(line, folder); });
    // The lambda above only prepares. The start comes after runLongWork has returned, so work that
    // was left to end alone does not reach this line.
    return launcher::startPrepared(*prepared);
}

std::intptr_t SystemServices::shellExecute(void* /*owner*/, const char* operation, const char* file,
                                           const char* /*parameters*/, const char* directory,
                                           int /*showCommand*/, const FolderId& folder) {
    const QString where = launcher::documentFolder(file, directory);
    std::shared_ptr<launcher::Prepared> prepared;
    if (where.isEmpty()) {
        // This call is over before the method returns, so the caller's own pointers can be passed
        // on without copies.
        prepared = launcher::prepareOpen(operation, file, directory, folder);
    } else {
        // The strings the caller holds only for the length of this call.
        const QByteArray op = operation ? QByteArray(operation) : QByteArray();
        // constData() of a null QByteArray points to an empty string and is not null, so the copy
        // alone would lose the difference. The flags keep it: a null directory gives hasDirectory
        // false, and prepareOpen gets nullptr again, as it does in the direct call above.
        const bool hasOperation = operation != nullptr;
        const QByteArray name(file);
        const QByteArray in = directory ? QByteArray(directory) : QByteArray();
        const bool hasDirectory = directory != nullptr;
        // The decoded name serves the caption alone; prepareOpen gets the bytes of the name as the
        // caller gave them.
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
