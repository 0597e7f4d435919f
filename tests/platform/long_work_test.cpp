// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/system/workers.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/handler.h"
#include "platform/toolkit/long_work.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/progress_dialog.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

constexpr std::int64_t kGiB = std::int64_t(1) << 30;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One game folder with a subfolder for every case of a run: the program
// reads its current folder once, so the main window of a later case starts
// there too.
test::GameFolder& gameFolder() {
    static test::GameFolder folder;
    static const bool filled = [] {
        folder.addFile("castle.j2l", 100);
        folder.addFolder("sub");
        return true;
    }();
    (void)filled;
    return folder;
}

// The main window over the game folder and message boxes recorded. The work
// of a case waits at a gate that it shares: work that the window stopped
// waiting for (Cancel) still holds it.
class LongWorkTest : public ::testing::Test {
protected:
    void SetUp() override { test::enterFolder(gameFolder().nativePath()); }
    void TearDown() override {
        // Work left to end alone ends before the next case.
        gate->open();
        EXPECT_TRUE(QTest::qWaitFor([] { return workersIdle(); }, 10000));
    }

    // The window as it opens: the Quick Menu shown, the game folder listed,
    // whatever an earlier case of the run left.
    Form1& showWindow() {
        Form1& form = test::showForm1();
        if (form.Picture1.visible())
            test::chooseMenu(form, "Quick Menu");
        if (form.Dir1.path() != normalizeDirectory(gameFolder().path()))
            form.Dir1.openFolder(gameFolder().path());
        return form;
    }

    LongWork copying() {
        return {"Copying " + isolatedName("castle.j2l"), LongWork::Unit::Bytes,
                gameFolder().path() + test::platformPath("/castle.j2l")};
    }

    // Work that waits at the gate; `seen` keeps its progress.
    std::function<void(Progress&)> waiting(std::shared_ptr<std::atomic<bool>> stopped = {}) {
        return [gate = gate, stopped](Progress& progress) {
            gate->pass();
            if (stopped)
                *stopped = progress.cancelled();
        };
    }

    test::RecordingServices recorder;
    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
};

TEST_F(LongWorkTest, TheDialogShowsTheWorkAndTheWindowKeepsPainting) {
    Form1& form = showWindow();
    PaintCounter counter(form.surface());
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_TRUE(dialog.isModal());
            EXPECT_EQ(dialog.windowTitle(), "Lumiver");
            EXPECT_TRUE(QTest::qWaitFor([&] { return test::progressText(dialog).contains("/s"); }))
                << test::progressText(dialog).toStdString();
            const QString text = test::progressText(dialog);
            EXPECT_TRUE(text.startsWith("Copying " + isolatedName("castle.j2l") + "\n"))
                << text.toStdString();
            EXPECT_TRUE(text.contains("1.1 GB of 4.3 GB")) << text.toStdString();
            ASSERT_NE(test::cancelButton(dialog), nullptr);
            EXPECT_EQ(test::cancelButton(dialog)->text(), "Cancel");

            // The window under the dialog is still drawn when asked to.
            const int before = counter.paints;
            form.surface()->update();
            EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }));
            gate->open();
        },
        &shown);

    const int result = runLongWork(copying(), [gate = gate](Progress& progress) {
        progress.setTotal(4 * kGiB);
        progress.setDone(kGiB);
        gate->pass();
        return 42;
    });

    EXPECT_TRUE(shown);
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(longWorkRunning());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A rate and a long name grow the dialog: no text of it is cut off.
TEST_F(LongWorkTest, TheDialogsTextIsNeverCutOff) {
    showWindow();
    const QString longName = QString(120, u'x') + ".j2l";
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            auto* label = dialog.findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return test::progressText(dialog).contains("/s"); }));
            QCoreApplication::processEvents();
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_GE(label->height(), label->sizeHint().height());
            EXPECT_TRUE(dialog.rect().contains(label->geometry()));
            gate->open();
        },
        &shown);
    runLongWork(
        LongWork{"Copying " + isolatedName(longName), LongWork::Unit::Bytes, gameFolder().path()},
        [gate = gate](Progress& progress) {
            progress.setTotal(40 * kGiB);
            progress.setDone(39 * kGiB);
            gate->pass();
        });
    EXPECT_TRUE(shown);
}

// User input given to the main window while work runs. None of it may start
// a handler, then or later; once the work has ended the same input works.
struct HeldInput {
    const char* name;
    std::function<void(Form1&)> before; // sets the stage before the work
    std::function<void(Form1&)> act;
    // Whether the input's handler has run.
    std::function<bool(Form1&, const test::RecordingServices&)> handled;
    // Whether the same input is tried again after the work (not for input
    // that ends the program).
    bool tryAfter;
};

using test::PrintTo;

bool endsWithSub(const QString& path) { return path.endsWith(test::platformPath("/sub")); }

const HeldInput kHeldInputs[] = {
    {"ClickOnADeleteLabel",
     {},
     [](Form1& form) { test::clickOn(form.Label8); },
     [](Form1&, const test::RecordingServices& r) { return !r.messages.isEmpty(); },
     true},
    {"DoubleClickOnAFolder",
     {},
     [](Form1& form) { test::openEntry(form.Dir1, "sub"); },
     [](Form1& form, const test::RecordingServices&) { return endsWithSub(form.Dir1.path()); },
     true},
    {"KeysThatOpenAFolder", [](Form1& form) { test::focusOn(form.Dir1); },
     [](Form1& form) {
         test::pressKey(form.Dir1, Qt::Key_Down);
         test::pressKey(form.Dir1, Qt::Key_Return);
     },
     [](Form1& form, const test::RecordingServices&) { return endsWithSub(form.Dir1.path()); },
     true},
    {"MenuCommand",
     {},
     [](Form1& form) { test::chooseMenu(form, "Copy Menu"); },
     [](Form1& form, const test::RecordingServices&) { return form.Picture1.visible(); },
     true},
    {"ClickOnQuitProgram",
     {},
     [](Form1& form) { test::clickOn(form.Label3); },
     [](Form1& form, const test::RecordingServices&) {
         return Application::hasEnded() || !form.loaded();
     },
     false},
};

class HeldInputTest : public LongWorkTest, public ::testing::WithParamInterface<HeldInput> {};

TEST_P(HeldInputTest, RaisesNoHandlerWhileTheWorkRuns) {
    const HeldInput& input = GetParam();
    Form1& form = showWindow();
    if (input.before)
        input.before(form);
    ASSERT_FALSE(input.handled(form, recorder));

    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog&) {
            input.act(form);
            QCoreApplication::processEvents();
            EXPECT_FALSE(input.handled(form, recorder)) << "during the work";
            gate->open();
        },
        &shown);
    runLongWork(copying(), waiting());
    ASSERT_TRUE(shown);

    // Nothing was kept back to run later either.
    QCoreApplication::processEvents();
    EXPECT_FALSE(input.handled(form, recorder)) << "after the work";
    EXPECT_TRUE(form.topLevel()->isVisible());

    if (input.tryAfter) {
        input.act(form);
        EXPECT_TRUE(input.handled(form, recorder))
            << "the same input once the work has ended " << form.Dir1.path().toStdString() << " "
            << recorder.messages.join("|").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, HeldInputTest, ::testing::ValuesIn(kHeldInputs), test::RowName());

TEST_F(LongWorkTest, AHandlerAskedForMeanwhileRunsOnlyOnceTheWorkHasEnded) {
    showWindow();
    bool ran = false;
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog&) {
            // What a timer's tick or a started program's message would do.
            dispatch([&] { ran = true; });
            EXPECT_GT(Application::handlerDepth(), 0);
            gate->open();
        },
        &shown);
    runLongWork(copying(), waiting());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Application::handlerDepth(), 0);
    // It is not lost: it runs after the handler that ran the work, as an
    // event would.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
}

// Ways the user stops waiting for work.
struct CancelWay {
    const char* name;
    std::function<void(QProgressDialog&)> act;
};

const CancelWay kCancelWays[] = {
    {"CancelButton",
     [](QProgressDialog& d) { QTest::mouseClick(test::cancelButton(d), Qt::LeftButton); }},
    {"EscapeKey", [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"CloseOfTheDialog", [](QProgressDialog& d) { d.close(); }},
};

class CancelTest : public LongWorkTest, public ::testing::WithParamInterface<CancelWay> {};

// The work is stuck at its gate when the user cancels: the wait ends at
// once all the same, and the work, told, ends alone once the gate opens.
TEST_P(CancelTest, ReturnsAtOnceAndLeavesTheWorkToEndAlone) {
    showWindow();
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate->reached(); }));
            GetParam().act(dialog);
        },
        &shown);

    auto stopped = std::make_shared<std::atomic<bool>>(false);
    EXPECT_THROW(runLongWork(copying(), waiting(stopped)), Cancelled);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(gate->opened()) << "the wait ended only when the work did";
    EXPECT_FALSE(longWorkRunning());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    gate->open();
    EXPECT_TRUE(QTest::qWaitFor([] { return workersIdle(); }));
    EXPECT_TRUE(*stopped) << "the work was not told";
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest, ::testing::ValuesIn(kCancelWays), test::RowName());

// Keys that must not stop the work: Return and the space bar on the dialog,
// and a key held since before the dialog came (its repeats and release).
struct KeptKey {
    const char* name;
    std::function<void(Form1&)> beforeTheDialog;
    std::function<void(QProgressDialog&)> onTheDialog;
};

void repeatKey(QWidget* to, Qt::Key key) {
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(to, &repeat);
}

const KeptKey kKeptKeys[] = {
    {"Return", {}, [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }},
    {"Enter", {}, [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Enter); }},
    {"Space", {}, [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Space); }},
    {"EscapeHeldSinceBefore",
     [](Form1& form) { QTest::keyPress(form.Level.widget(), Qt::Key_Escape); },
     [](QProgressDialog& d) {
         repeatKey(&d, Qt::Key_Escape);
         QTest::keyRelease(&d, Qt::Key_Escape);
     }},
};

class KeptKeyTest : public LongWorkTest, public ::testing::WithParamInterface<KeptKey> {};

TEST_P(KeptKeyTest, DoesNotStopTheWork) {
    Form1& form = showWindow();
    const KeptKey& key = GetParam();
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    bool shown = false;
    bool pressedBefore = false;
    test::whenWorkWaits([&] {
        if (key.beforeTheDialog)
            key.beforeTheDialog(form);
        pressedBefore = true;
    });
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            key.onTheDialog(dialog);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog.isVisible());
            // A key pressed now is the user's, and stops the work.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        &shown);
    EXPECT_THROW(runLongWork(copying(), waiting(stopped)), Cancelled);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pressedBefore);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeptKeyTest, ::testing::ValuesIn(kKeptKeys), test::RowName());

// A window opened during the work takes its input, where the windows up
// before it take none: a message box is answered with a click on OK, a
// popup menu's entry is chosen with a click.
TEST_F(LongWorkTest, AMessageBoxOpenedDuringTheWorkTakesItsInput) {
    showWindow();
    bool answered = false;
    test::whenProgressShows([&](QProgressDialog&) {
        QString seen;
        test::answerNextMessageBox(&seen);
        QMessageBox box;
        box.setText("Delete it for good?");
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        answered = seen == "Delete it for good?";
        gate->open();
    });
    runLongWork(copying(), waiting());
    EXPECT_TRUE(answered);
}

TEST_F(LongWorkTest, APopupOpenedDuringTheWorkTakesItsInput) {
    Form1& form = showWindow();
    bool chosen = false;
    test::whenProgressShows([&](QProgressDialog&) {
        QMenu menu(form.topLevel());
        QAction* entry = menu.addAction("Keep it");
        QObject::connect(entry, &QAction::triggered, &menu, [&] { chosen = true; });
        menu.popup(form.topLevel()->mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
        gate->open();
    });
    runLongWork(copying(), waiting());
    EXPECT_TRUE(chosen);
}

// The window manager asks the main window to close while work runs: the
// work is cancelled as Cancel would, and the program then quits.
TEST_F(LongWorkTest, ACloseRequestCancelsTheWorkAndThenQuits) {
    Form1& form = showWindow();
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    bool cancelled = false;
    test::whenProgressShows([&](QProgressDialog&) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->reached(); }));
        form.topLevel()->close();
    });
    dispatch([&] {
        try {
            runLongWork(copying(), waiting(stopped));
        } catch (const Cancelled&) {
            cancelled = true;
            throw;
        }
    });
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(Application::hasEnded()) << "quit before the handler was undone";
    EXPECT_TRUE(QTest::qWaitFor([] { return Application::hasEnded(); }));
    EXPECT_TRUE(recorder.messages.isEmpty());
    gate->open();
    EXPECT_TRUE(QTest::qWaitFor([] { return workersIdle(); }));
    EXPECT_TRUE(*stopped);
}

// An error the work throws, before or after the dialog showed, reaches the
// caller as it was thrown, and the window takes input again.
struct Failing {
    const char* name;
    bool afterTheDialog;
};

class FailingWorkTest : public LongWorkTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(FailingWorkTest, ItsErrorReachesTheCaller) {
    Form1& form = showWindow();
    bool shown = false;
    if (GetParam().afterTheDialog) {
        test::whenProgressShows([&](QProgressDialog&) { gate->open(); }, &shown);
    } else {
        gate->open();
    }
    try {
        runLongWork(copying(), [gate = gate](Progress&) {
            gate->pass();
            throw Error("The disk is on fire", 5);
        });
        ADD_FAILURE() << "no error came back";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The disk is on fire");
        EXPECT_EQ(e.code(), 5);
    } catch (const Cancelled&) {
        ADD_FAILURE() << "came back as cancelled";
    }
    EXPECT_EQ(shown, GetParam().afterTheDialog);
    EXPECT_FALSE(longWorkRunning());

    test::clickOn(form.Label8);
    EXPECT_EQ(recorder.messages, QStringList{"Select A Level File First Please"});
}

const Failing kFailings[] = {{"AtOnce", false}, {"AfterTheDialogShowed", true}};

INSTANTIATE_TEST_SUITE_P(When, FailingWorkTest, ::testing::ValuesIn(kFailings), test::RowName());

// Cancelled is no failure: code that catches failures lets it through.
TEST(CancelledTest, IsCaughtByNoCatchOfFailures) {
    bool caughtAsFailure = false;
    bool cancelled = false;
    try {
        try {
            Progress progress;
            progress.cancel();
            progress.stopIfCancelled();
        } catch (const std::exception&) {
            caughtAsFailure = true;
        }
    } catch (const Cancelled&) {
        cancelled = true;
    }
    EXPECT_FALSE(caughtAsFailure);
    EXPECT_TRUE(cancelled);
}

} // namespace
} // namespace lumiver
