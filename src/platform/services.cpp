#include "platform/services.h"

#include <QMessageBox>

#include "platform/application.h"
#include "platform/file_names.h"
#include "platform/file_services.h"
#include "platform/launcher.h"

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
    QMessageBox box;
    box.setWindowTitle("Lumiver");
    box.setText(displayText(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::int64_t SystemServices::fileLength(const QString& path) {
    return fileservices::fileLength(path);
}

void SystemServices::deleteFile(const QString& path) { fileservices::deleteFile(path); }

void SystemServices::copyFile(const QString& source, const QString& target) {
    fileservices::copyFile(source, target);
}

long SystemServices::launch(const StartLine& line, int windowStyle) {
    return launcher::launch(line, windowStyle);
}

std::intptr_t SystemServices::shellExecute(void* owner, const char* operation, const char* file,
                                           const char* parameters, const char* directory,
                                           int showCommand) {
    return launcher::shellExecute(owner, operation, file, parameters, directory, showCommand);
}

void SystemServices::endApplication() { Application::end(); }

} // namespace lumiver
