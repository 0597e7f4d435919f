#include <QApplication>
#include <gtest/gtest.h>

#include "app/compose.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    return RUN_ALL_TESTS();
}
