// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#endif

#include "platform/system/file_names.h"
#include "platform/toolkit/control.h"
#include "platform/toolkit/units.h"
#include "platform/toolkit/window.h"
#include "support/raw_files.h"
#include "support/test_environment.h"
#include "windows/form1.h"

namespace lumiver::test {

// Runs before the destructor of QTemporaryDir, so that one finds the folder already emptied of
// names it cannot handle. A folder that was never made, or is to be kept, is left alone.
TempDir::~TempDir() {
    if (!isValid() || !autoRemove())
        return;
#ifdef _WIN32
    // Windows removes no process's working folder: a case that entered this
    // one leaves it first.
    const QString here = QDir::currentPath();
    // The added "/" keeps a neighbour apart: "C:/t/ab" is not inside "C:/t/a".
    if (here.compare(path(), Qt::CaseInsensitive) == 0 ||
        here.startsWith(path() + '/', Qt::CaseInsensitive))
        QDir::setCurrent(QDir::tempPath());
#endif
    // Names are bytes here; std::filesystem takes them as they are.
    const std::filesystem::path folder(QFile::encodeName(path()).toStdString());
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code failed;
    std::filesystem::remove_all(folder, failed);
#ifdef _WIN32
    // Under Wine a program that has just ended may hold its working folder
    // for a moment after its end was reported.
    const QDeadlineTimer deadline(5000);
    // Tries again every 20 ms, for five seconds at most, and then gives up silently.
    while (failed && std::filesystem::exists(folder) && !deadline.hasExpired()) {
        QThread::msleep(20);
        std::filesystem::remove_all(folder, failed);
    }
#endif
}

QString tempTemplate(Medium medium) {
    // A tmpfs for the large fixtures where there is one (Linux).
    static const bool memory = [] {
#ifdef _WIN32
        return false;
#else
        // The type is checked because /dev/shm may exist as a plain folder on a disk. The answer
        // is worked out once and kept for the whole process.
        struct statfs fs;
        return ::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
               ::access("/dev/shm", W_OK | X_OK) == 0;
#endif
    }();
    // Medium::Memory is a wish: without a usable tmpfs it falls back to the usual folder.
    const QString base =
        medium == Medium::Memory && memory ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // The name QTemporaryDir gives by default.
    return base + "/" + QCoreApplication::applicationName() + "-XXXXXX";
}

// A folder that could not be made fails the test but does not stop it.
GameFolder::GameFolder(Medium medium) : dir_(tempTemplate(medium)) { EXPECT_TRUE(dir_.isValid()); }

// In the program's own form: on Windows "c:\users\...", as the lists show it.
QString GameFolder::path() const {
    // Goes through the raw bytes so that decodeName, not Qt, decides how they turn into text. Use
    // nativePath() for system calls and this one to compare with what the program shows.
    return normalizeDirectory(decodeName(QFile::encodeName(QDir::toNativeSeparators(dir_.path()))));
}

QString platformPath(QString path) { return path.replace(u'/', kSeparator); }
QByteArray GameFolder::nativePath() const { return QFile::encodeName(dir_.path()); }

QByteArray GameFolder::addFile(const QByteArray& name, qint64 size) {
    const QByteArray full = nativePath() + "/" + name;
    // The empty file is written first, so a size of 0 still leaves a file.
    EXPECT_EQ(writeFileBytes(full, {}), "") << full.constData();
    // The letters depend on the length of the name: with 5 bytes they start 'f', 'm', 't'. Names
    // of equal length and size thus get equal contents. Each 64 KiB chunk starts the pattern anew.
    std::string chunk(64 * 1024, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = char('a' + (int(i) * 7 + int(name.size())) % 26);
    qint64 left = size;
    while (left > 0) {
        // A size of 100000 is written as 65536 and then 34464 bytes.
        const qint64 n = std::min<qint64>(left, qint64(chunk.size()));
        EXPECT_EQ(appendFileBytes(full, std::string_view(chunk).substr(0, std::size_t(n))), "");
        left -= n;
    }
    return full;
}

QByteArray GameFolder::addFolder(const QByteArray& name) {
    const QByteArray full = nativePath() + "/" + name;
    EXPECT_TRUE(makeFolder(full)) << full.constData();
    return full;
}

bool GameFolder::exists(const QByteArray& name) const {
    return entryExists(nativePath() + "/" + name);
}

void enterFolder(const QByteArray& folder) {
    // Two separate things are set: the program's own idea of its current directory, and below it
    // that of the process. A failed ASSERT only leaves this function; the calling test goes on.
    setCurrentDirectory(normalizeDirectory(decodeName(folder)));
    // Programs the window starts inherit the process's folder, as they do
    // from the program itself.
    ASSERT_TRUE(changeWorkingFolder(folder));
}

RecordingServices::RecordingServices() { installServices(this); }
// Puts back null, not whatever was installed before, so two of these must not overlap in one test.
RecordingServices::~RecordingServices() { installServices(nullptr); }

void RecordingServices::messageBox(const QString& text) {
    // Recorded before the callback runs, so `whileShown` can already find the text in `messages`.
    messages << text;
    if (whileShown)
        whileShown();
}

void answerNextMessageBox(QString* seen, std::function<void()> beforeOk) {
    // Returns at once, so call it before the action that opens the box; the timer then fires in
    // the box's own event loop. `seen` is written later and must still exist then. The timer
    // belongs to caseScope() and goes with it if no box ever comes.
    auto* poll = new QTimer(caseScope());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, beforeOk] {
        // Another modal window, or none, leaves the timer running for the next try.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before `beforeOk`, which may run events and would otherwise come back in here
        // for the same box. It is deleted later because its own signal is still being delivered.
        poll->stop();
        poll->deleteLater();
        if (seen)
            *seen = box->text();
        if (beforeOk)
            beforeOk();
        // A box without an OK button is accepted directly, so that it cannot stay open and hold up
        // the test.
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->accept();
    });
    poll->start();
}

void answerNextQuestion(Answer answer, QuestionSeen* seen, std::function<void()> beforeAnswer) {
    // Works like answerNextMessageBox and has the same rules: set it before the box opens, and
    // keep `seen` alive until it is answered.
    auto* poll = new QTimer(caseScope());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen, beforeAnswer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        QAbstractButton* yes = nullptr;
        QAbstractButton* no = nullptr;
        // The buttons are told apart by role, not by text, so translated labels do not matter.
        // Whatever neither rejects nor says no counts as yes.
        for (QAbstractButton* button : box->findChild<QDialogButtonBox*>()->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(button);
            if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole)
                no = button;
            else
                yes = button;
        }
        if (seen) {
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            // As they stand, left to right.
            QList<QAbstractButton*> shown = box->findChild<QDialogButtonBox*>()->buttons();
            // The button box lists its buttons by role, which need not be the order on screen, so
            // they are sorted by global x.
            std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : shown)
                seen->buttons << button->text();
            if (box->defaultButton())
                seen->defaultButton = box->defaultButton()->text();
        }
        if (beforeAnswer)
            beforeAnswer();
        // Keys go to the widget that has the focus, as from a real keyboard, so Return tests which
        // button the box has focused.
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        switch (answer) {
        case Answer::Yes:
            QTest::mouseClick(yes, Qt::LeftButton);
            break;
        case Answer::No:
            QTest::mouseClick(no, Qt::LeftButton);
            break;
        case Answer::Escape:
            QTest::keyClick(focus, Qt::Key_Escape);
            break;
        case Answer::Return:
            QTest::keyClick(focus, Qt::Key_Return);
            break;
        case Answer::Close:
            box->close();
            break;
        }
    });
    poll->start();
}

TestVolumeTable::TestVolumeTable() { installVolumeTable(this); }
// Like RecordingServices, this leaves null behind rather than an earlier table.
TestVolumeTable::~TestVolumeTable() { installVolumeTable(nullptr); }

void TestVolumeTable::setReady(const QString& root, bool ready) {
    // Roots are compared exactly, and an unknown root changes nothing. The program sees the change
    // the next time it calls volumes().
    for (Volume& v : entries) {
        if (v.root == root)
            v.ready = ready;
    }
}

Form1& showForm1() {
    Form1& form = Form1::get();
    form.setVisible(true);
    // A window not exposed in time fails the test, yet the form is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.topLevel()));
    return form;
}

void moveTo(const Control& control) {
    QWidget* w = control.widget();
    // Item views take the pointer on their viewport.
    QWidget* target = w->childAt(w->rect().center());
    if (!target)
        target = w;
    // The event goes to the innermost child at the centre, so the point is converted from the
    // control's coordinates to that child's.
    QTest::mouseMove(target, target->mapFrom(w, w->rect().center()));
}

void moveToSurface(Window& window, int xTwips, int yTwips) {
    QWidget* surface = window.surface();
    // Twips become pixels first, since childAt and the mouse events count in pixels.
    const QPoint p(twipsToPixels(xTwips), twipsToPixels(yTwips));
    QWidget* target = surface->childAt(p);
    if (!target)
        target = surface;
    QTest::mouseMove(target, target->mapFrom(surface, p));
}

void clickOn(const Control& control) {
    QWidget* w = control.widget();
    QWidget* target = w->childAt(w->rect().center());
    if (!target)
        target = w;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, w->rect().center()));
}

} // namespace lumiver::test
