#include <QApplication>

#include "platform/application.h"
#include "windows/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::Form1::get().setVisible(true);
    if (lumiver::Application::hasEnded())
        return lumiver::Application::exitCode();
    return app.exec();
}
