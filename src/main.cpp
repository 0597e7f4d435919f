#include <QApplication>

#include "platform/application.h"
#include "windows/frm_splash.h"

int main(int argc, char** argv) {
    lumiver::Application::prepare();
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::frmSplash::get().setVisible(true);
    if (lumiver::Application::hasEnded())
        return lumiver::Application::exitCode();
    return app.exec();
}
