// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdio>
#include <unistd.h>

#include "app/compose.h"
#include "platform/system/command_line.h"
#include "platform/system/ending_signals.h"
#include "platform/system/workers.h"
#include "platform/toolkit/application.h"
#include "windows/frm_splash.h"

int main(int argc, char** argv) {
    // Before any thread exists, Qt's included: they all inherit the mask.
    lumiver::blockEndingSignals();
    lumiver::startEndingSignalThread(lumiver::Application::quitOnSignal);
    if (const std::optional<int> status = lumiver::takeCommandLine(argc, argv))
        return *status;
    lumiver::Application::prepare();
    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    lumiver::setLastSteps(lumiver::keepShownFolderIfEnded);
    lumiver::frmSplash::get().setVisible(true);
    const int status = lumiver::Application::hasEnded() ? 0 : app.exec();
    lumiver::Application::endOfEvents();
    lumiver::keepShownFolderIfEnded();
    lumiver::endAfterSignal();
    // A worker left to finish alone (a share that stopped answering) keeps
    // what it uses: the program ends without tearing anything down.
    if (!lumiver::workersIdle()) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
