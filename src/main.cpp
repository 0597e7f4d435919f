#include <QApplication>

#include "app/compose.h"
#include "platform/application.h"
#include "platform/command_line.h"
#include "platform/last_folder.h"
#include "windows/form1.h"
#include "windows/frm_splash.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = lumiver::takeCommandLine(argc, argv))
        return *status;
    lumiver::Application::prepare();
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    // The source folder the main window showed last is kept when the program
    // ends normally, for the next `--resume`.
    std::optional<QString> shown;
    lumiver::Application::setWindowGoing([&shown](lumiver::Window& window) {
        if (auto* form = dynamic_cast<lumiver::Form1*>(&window))
            shown = form->Dir1.path();
    });
    lumiver::frmSplash::get().setVisible(true);
    const int status = lumiver::Application::hasEnded() ? 0 : app.exec();
    if (lumiver::Application::hasEnded() && shown)
        lumiver::keepFolder(*shown);
    return status;
}
