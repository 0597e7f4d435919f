// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/application.h"
#include "platform/file_names.h"
#include "platform/handler.h"
#include "platform/long_work.h"
#include "support/fixtures.h"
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

// The main window over the game folder, message boxes recorded, and the
// progress dialog showing as soon as work has begun.
class LongWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::enterFolder(gameFolder().nativePath());
        setProgressDialogDelay(0);
    }
    void TearDown() override { setProgressDialogDelay(500); }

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

    LongWork copying(bool cancellable = true) {
        return {"Copying " + isolatedName("castle.j2l"), LongWork::Unit::Bytes, cancellable};
    }

    test::RecordingServices recorder;
    test::Gate gate;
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
            EXPECT_TRUE(text.contains("/s")) << text.toStdString();
            ASSERT_NE(test::cancelButton(dialog), nullptr);
            EXPECT_EQ(test::cancelButton(dialog)->text(), "Cancel");

            // The window under the dialog is still drawn when asked to.
            const int before = counter.paints;
            form.surface()->update();
            EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }));
            gate.open();
        },
        &shown);

    int result = 0;
    runLongWork(copying(), [&](Progress& progress) {
        progress.setTotal(4 * kGiB);
        progress.setDone(kGiB);
        gate.pass();
        result = 42;
    });

    EXPECT_TRUE(shown);
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(longWorkRunning());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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

void PrintTo(const HeldInput& input, std::ostream* os) { *os << input.name; }

bool endsWithSub(const QString& path) { return path.endsWith("/sub"); }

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
    {"CloseRequestOfTheWindow",
     {},
     [](Form1& form) { form.topLevel()->close(); },
     [](Form1& form, const test::RecordingServices&) {
         return Application::hasEnded() || !form.loaded() || !form.topLevel()->isVisible();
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
            gate.open();
        },
        &shown);
    runLongWork(copying(), [&](Progress&) { gate.pass(); });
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

INSTANTIATE_TEST_SUITE_P(Inputs, HeldInputTest, ::testing::ValuesIn(kHeldInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongWorkTest, AHandlerAskedForMeanwhileRunsOnlyOnceTheWorkHasEnded) {
    showWindow();
    bool ran = false;
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog&) {
            // What a timer's tick or a started program's message would do.
            dispatch([&] { ran = true; });
            EXPECT_GT(Application::handlerDepth(), 0);
            gate.open();
        },
        &shown);
    runLongWork(copying(), [&](Progress&) { gate.pass(); });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Application::handlerDepth(), 0);
    // It is not lost: it runs after the handler that ran the work, as an
    // event would.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
}

// Ways the user asks work to stop.
struct CancelWay {
    const char* name;
    std::function<void(QProgressDialog&)> act;
};

void PrintTo(const CancelWay& way, std::ostream* os) { *os << way.name; }

const CancelWay kCancelWays[] = {
    {"CancelButton",
     [](QProgressDialog& d) { QTest::mouseClick(test::cancelButton(d), Qt::LeftButton); }},
    {"EscapeKey", [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"CloseOfTheDialog", [](QProgressDialog& d) { d.close(); }},
};

class CancelTest : public LongWorkTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(CancelTest, AsksTheWorkToStopAndTheDialogStaysUntilItHas) {
    showWindow();
    std::atomic<Progress*> seen{nullptr};
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }));
            GetParam().act(dialog);
            ASSERT_NE(seen.load(), nullptr);
            EXPECT_TRUE(seen.load()->cancelled());
            // The work has not stopped yet: the dialog says it is stopping.
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(test::progressText(dialog).endsWith("Stopping\u2026"))
                << test::progressText(dialog).toStdString();
            ASSERT_NE(test::cancelButton(dialog), nullptr);
            EXPECT_FALSE(test::cancelButton(dialog)->isEnabled());
            gate.open();
        },
        &shown);

    bool stoppedHalfway = false;
    EXPECT_THROW(runLongWork(copying(),
                             [&](Progress& progress) {
                                 seen = &progress;
                                 gate.pass();
                                 stoppedHalfway = progress.cancelled();
                                 progress.stopIfCancelled();
                             }),
                 Cancelled);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stoppedHalfway);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest, ::testing::ValuesIn(kCancelWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongWorkTest, WorkThatCannotStopOffersNoCancel) {
    showWindow();
    std::atomic<bool> cancelled{false};
    bool shown = false;
    test::whenProgressShows(
        [&](QProgressDialog& dialog) {
            EXPECT_EQ(test::cancelButton(dialog), nullptr);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog.isVisible());
            gate.open();
        },
        &shown);
    EXPECT_NO_THROW(runLongWork(copying(false), [&](Progress& progress) {
        gate.pass();
        cancelled = progress.cancelled();
    }));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(cancelled);
}

// An error the work throws, before or after the dialog showed, reaches the
// caller as it was thrown, and the window takes input again.
struct Failing {
    const char* name;
    bool afterTheDialog;
};

void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

class FailingWorkTest : public LongWorkTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(FailingWorkTest, ItsErrorReachesTheCaller) {
    Form1& form = showWindow();
    bool shown = false;
    if (GetParam().afterTheDialog) {
        test::whenProgressShows([&](QProgressDialog&) { gate.open(); }, &shown);
    } else {
        gate.open();
    }
    try {
        runLongWork(copying(), [&](Progress&) {
            gate.pass();
            throw Error("The disk is on fire", 5);
        });
        ADD_FAILURE() << "no error came back";
    } catch (const Cancelled&) {
        ADD_FAILURE() << "came back as cancelled";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The disk is on fire");
        EXPECT_EQ(e.code(), 5);
    }
    EXPECT_EQ(shown, GetParam().afterTheDialog);
    EXPECT_FALSE(longWorkRunning());

    test::clickOn(form.Label8);
    EXPECT_EQ(recorder.messages, QStringList{"Select A Level File First Please"});
}

const Failing kFailings[] = {{"AtOnce", false}, {"AfterTheDialogShowed", true}};

INSTANTIATE_TEST_SUITE_P(When, FailingWorkTest, ::testing::ValuesIn(kFailings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumiver
