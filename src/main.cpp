// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app/compose.h"
#include "platform/application.h"
#include "platform/command_line.h"
#include "windows/frm_splash.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = lumiver::takeCommandLine(argc, argv))
        return *status;
    lumiver::Application::prepare();
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    lumiver::frmSplash::get().setVisible(true);
    const int status = lumiver::Application::hasEnded() ? 0 : app.exec();
    lumiver::keepShownFolderIfEnded();
    return status;
}
