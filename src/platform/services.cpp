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
    box.exec();
}

std::int64_t SystemServices::fileLength(const QString& path, const FolderId& folder) {
    return fileservices::fileLength(path, folder);
}

namespace {
// The last name of a path, isolated for a sentence.
QString lastName(const QString& path) { return isolatedName(path.section(u'/', -1)); }
} // namespace

void SystemServices::deleteFile(const QString& path, const FolderId& folder) {
    // One removal or move to the trash cannot be taken back halfway: no Cancel.
    runLongWork({"Deleting " + lastName(path), LongWork::Unit::None, false},
                [&](Progress&) { fileservices::deleteFile(path, folder); });
}

void SystemServices::copyFile(const QString& source, const QString& target,
                              const FolderId& sourceFolder, const FolderId& targetFolder) {
    runLongWork({"Copying " + lastName(source), LongWork::Unit::Bytes, true},
                [&](Progress& progress) {
                    fileservices::copyFile(source, target, sourceFolder, targetFolder, &progress);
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
