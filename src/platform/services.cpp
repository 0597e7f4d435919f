// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include <QPushButton>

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
    box.exec();
}

bool SystemServices::question(const QString& text, const QString& yes, const QString& no) {
    PlainMessageBox box(text, QMessageBox::NoButton);
    QPushButton* agree = box.addButton(yes, QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(no, QMessageBox::RejectRole);
    // Return, Escape and closing the box all answer `no`.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == agree;
}

FileDetails SystemServices::fileDetails(const QString& path, const FolderId& folder) {
    return fileservices::fileDetails(path, folder);
}

namespace {
// The last name of a path, isolated for a sentence.
QString lastName(const QString& path) { return isolatedName(path.section(u'/', -1)); }
} // namespace

TrashResult SystemServices::moveToTrash(const QString& path, const FolderId& folder,
                                        const FileIdentity& identity) {
    // One move to the trash cannot be taken back halfway: no Cancel.
    TrashResult result;
    runLongWork({"Deleting " + lastName(path), LongWork::Unit::None, false},
                [&](Progress&) { result = fileservices::moveToTrash(path, folder, identity); });
    return result;
}

void SystemServices::deleteForGood(const QString& path, const FolderId& folder,
                                   const FileIdentity& identity) {
    runLongWork({"Deleting " + lastName(path), LongWork::Unit::None, false},
                [&](Progress&) { fileservices::deleteForGood(path, folder, identity); });
}

void SystemServices::copyFile(const QString& source, const QString& target,
                              const FolderId& sourceFolder, const FolderId& targetFolder,
                              const FileIdentity& identity) {
    runLongWork(
        {"Copying " + lastName(source), LongWork::Unit::Bytes, true}, [&](Progress& progress) {
            fileservices::copyFile(source, target, sourceFolder, targetFolder, identity, &progress);
        });
}

long SystemServices::launch(const StartLine& line, int windowStyle, const FolderId& folder) {
    return launcher::launch(line, windowStyle, folder);
}

std::intptr_t SystemServices::shellExecute(void* owner, const char* operation, const char* file,
                                           const char* parameters, const char* directory,
                                           int showCommand, const FolderId& folder) {
    return launcher::shellExecute(owner, operation, file, parameters, directory, showCommand,
                                  folder);
}

void SystemServices::endApplication() { Application::end(); }

} // namespace lumiver
