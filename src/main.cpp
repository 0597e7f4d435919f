#include <QApplication>

#include "app/compose.h"
#include "platform/application.h"
#include "windows/frm_splash.h"

int main(int argc, char** argv) {
    lumiver::Application::prepare();
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    lumiver::frmSplash::get().setVisible(true);
    if (lumiver::Application::hasEnded())
        return 0;
    return app.exec();
}
