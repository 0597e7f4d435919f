// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_environment.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/system/file_names.h"
#include "platform/system/volumes.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/starting_pointer.h"
#include "support/raw_files.h"

namespace lumiver::test {

namespace {

QPointer<QObject> scope;

struct StartState {
    QByteArray directory;
    QProcessEnvironment environment;
    QLocale locale;
};

StartState& start() {
    static StartState s = [] {
        StartState st;
        st.directory = workingFolder();
        st.environment = QProcessEnvironment::systemEnvironment();
        st.locale = QLocale();
        return st;
    }();
    return s;
}

void restoreEnvironment() {
    const QProcessEnvironment& was = start().environment;
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    for (const QString& name : now.keys()) {
        if (!was.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    }
    for (const QString& name : was.keys()) {
        const QString value = was.value(name);
        if (now.value(name) != value || !now.contains(name))
            qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    }
}

// Application::end() asks the event loop to quit; with no loop running the
// request stays pending, and every later modal box would return at once. A
// loop that is asked to quit again clears it.
void clearPendingQuit() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The toolkit drops a move to where the pointer already is, so a case that
// starts by moving to the point where the last one ended would see no move.
// The pointer goes to a corner of the screen that no case uses.
void parkPointer() {
    QWidget corner;
    corner.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    corner.setGeometry(screen.right() - 1, screen.bottom() - 1, 2, 2);
    corner.show();
    if (QTest::qWaitForWindowExposed(&corner))
        QTest::mouseMove(&corner, QPoint(1, 1));
}

// The folder last entered stays the working folder while it exists; once its
// case removed it, the folder the test program started in is.
void keepAWorkingFolder() {
    if (changeWorkingFolder(encodeName(currentDirectory())))
        return;
    setCurrentDirectory({});
    if (!start().directory.isEmpty() && !changeWorkingFolder(start().directory))
        ADD_FAILURE() << "cannot return to " << start().directory.constData();
}

class ResetAfterEachCase : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { resetApplication(); }
};

} // namespace

QObject* caseScope() {
    if (!scope)
        scope = new QObject(qApp);
    return scope;
}

void resetApplication() {
    delete scope.data();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(w))
            w->deleteLater();
    }
    const bool ended = Application::hasEnded();
    Application::restart();
    // A program a case started may still be starting.
    launcher::endStartingPointer();
    if (ended)
        clearPendingQuit();
    keepAWorkingFolder();
    restoreEnvironment();
    QLocale::setDefault(start().locale);
    parkPointer();
}

void resetAfterEachCase() {
    start();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachCase);
}

} // namespace lumiver::test
