#include <QApplication>
#include <gtest/gtest.h>

#include "app/compose.h"
#include "platform/application.h"
#include "support/test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    lumiver::test::resetAfterEachCase();
    return RUN_ALL_TESTS();
}
