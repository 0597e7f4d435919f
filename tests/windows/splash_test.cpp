// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/toolkit/application.h"
#include "platform/toolkit/units.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/waiting.h"
#include "windows/form1.h"
#include "windows/frm_splash.h"
#include "windows/frm_splash_events.h"

namespace lumiver {
namespace {

// Drives the splash through its timer, the keyboard and the mouse, and checks when it gives way to
// the main window, when it ends the program and how it is drawn. The fixture enters a small folder
// before a window exists, then open() shows the splash with its timer stopped and tick() runs the
// timer's handler directly, so a test knows exactly how many ticks have passed. One test leaves
// the real timer running instead. Results are read from state shared by the whole program: whether
// each window still exists and whether the application has ended.
QPoint pixels(int xTwips, int yTwips) { return {twipsToPixels(xTwips), twipsToPixels(yTwips)}; }

// Renders the surface afresh on each call instead of reading the screen, so a window lying over it
// cannot change the colour. Coordinates count from the surface, inside the window's border.
QColor pixelAt(Window& window, int xTwips, int yTwips) {
    return window.surface()->grab().toImage().pixelColor(pixels(xTwips, yTwips));
}

// Watches every widget event of the application and notes whether the
// splash was on screen while any widget of another window (the main
// window, from its construction on) received one.
class HandOverWatch : public QObject {
public:
    // A filter on the application object sees events before their receivers do, but just from this
    // moment on, so the watch must exist before the tick that creates the main window.
    explicit HandOverWatch(QWidget* splashTop) : splashTop_(splashTop) {
        qApp->installEventFilter(this);
    }
    ~HandOverWatch() override { qApp->removeEventFilter(this); }
    // Guards against an empty pass: if no other window received an event, splashShownMeanwhile
    // would stay false and prove nothing.
    bool mainWindowSeen = false;
    // Once set it stays set, so a single overlapping event is enough to fail the test.
    bool splashShownMeanwhile = false;

protected:
    bool eventFilter(QObject* watched, QEvent*) override {
        // The application filter also sees objects that are not widgets, such as timers and native
        // windows; the cast gives null for them and they are skipped.
        auto* widget = qobject_cast<QWidget*>(watched);
        // window() climbs to the top-level ancestor, so events of the splash's own controls count
        // as the splash's and are left out.
        if (widget && widget->window() != splashTop_) {
            mainWindowSeen = true;
            if (splashTop_->isVisible())
                splashShownMeanwhile = true;
        }
        // Returning false lets the event go on to its receiver; true would swallow it and stop
        // both windows from working.
        return false;
    }

private:
    // Not owned. It stays valid through the hand-over because the splash is then hidden, not
    // unloaded.
    QWidget* splashTop_;
};

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main window lists its starting folder: give it a small one.
        folder.addFile("castle1.j2l", 10);
        test::enterFolder(folder.nativePath());
    }

    // Opens the splash as the program does. With `ownTicks` the test drives
    // the ticks itself, so that no real tick comes in between.
    frmSplash& open(bool ownTicks = true) {
        frmSplash& splash = frmSplash::get();
        // The timer runs from creation, and the wait for exposure below processes events. Stopped
        // any later, it could tick during that wait and put the counts out.
        if (ownTicks)
            splash.Timer1.setEnabled(false);
        splash.setVisible(true);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(splash.topLevel()));
        return splash;
    }

    // Calls the handler directly, which works with the timer disabled and needs no event loop.
    static void tick(frmSplash& splash, int times) {
        for (int i = 0; i < times; ++i)
            splash.Timer1.tick();
    }

    test::GameFolder folder;
    test::RecordingServices recorder;
};

// Ticks 1 to 45 each raise the hidden scroll bar by one. Tick 46 finds it at its maximum of 45,
// leaves it there, hides the splash and shows the main window, in that order.
TEST_F(SplashTest, CountsFortyFiveTicksAndHandsOverOnTheNext) {
    frmSplash& splash = open();
    EXPECT_EQ(splash.HScroll1.value(), 0);
    EXPECT_EQ(splash.HScroll1.max(), 45);
    EXPECT_FALSE(splash.HScroll1.visible());
    for (int n = 1; n <= 45; ++n) {
        SCOPED_TRACE(n);
        splash.Timer1.tick();
        // Fatal, so that the first wrong tick stops the loop instead of repeating the failure for
        // the ticks after it.
        ASSERT_EQ(splash.HScroll1.value(), n);
        ASSERT_EQ(Form1::existing(), nullptr);
        ASSERT_TRUE(splash.visible());
    }

    HandOverWatch watch(splash.topLevel());
    splash.Timer1.tick();
    Form1* form = Form1::existing();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(watch.mainWindowSeen);
    EXPECT_FALSE(watch.splashShownMeanwhile);
    EXPECT_FALSE(splash.visible());
    EXPECT_EQ(frmSplash::existing(), &splash); // hidden, still loaded
    EXPECT_EQ(splash.HScroll1.value(), 45);

    // The loop above made 45 ticks and the hand-over was the 46th, so these are 47 to 52. The same
    // form pointer each time shows that no second main window is made.
    for (int n = 47; n <= 52; ++n) {
        SCOPED_TRACE(n);
        splash.Timer1.tick();
        EXPECT_FALSE(splash.visible());
        EXPECT_EQ(Form1::existing(), form);
        EXPECT_TRUE(form->visible());
        EXPECT_EQ(splash.HScroll1.value(), 45);
    }
    EXPECT_FALSE(Application::hasEnded());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SplashTest, LaterTicksDoNotPullTheMainWindowForward) {
    frmSplash& splash = open();
    tick(splash, 46);
    ASSERT_NE(Form1::existing(), nullptr);
    // Another window takes the focus; the ticks that follow must leave it there.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Activation arrives later than the call that asks for it. Without this wait the window might
    // never have had the focus, and the last check would say nothing about the ticks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    tick(splash, 3);
    // Lets events run, so that an activation requested by one of the ticks would take effect
    // before the check.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST_F(SplashTest, MainWindowUnloadedWithoutEndingComesBackOnTheNextTick) {
    frmSplash& splash = open();
    tick(splash, 46);
    ASSERT_NE(Form1::existing(), nullptr);
    // The form is gone after this call, so the lines below ask existing() again and keep no
    // pointer to it.
    Form1::existing()->unload();
    EXPECT_FALSE(Application::hasEnded()); // the hidden splash is still loaded
    EXPECT_EQ(Form1::existing(), nullptr);
    splash.Timer1.tick();
    ASSERT_NE(Form1::existing(), nullptr);
    EXPECT_TRUE(Form1::existing()->visible());
    EXPECT_FALSE(splash.visible());
}

TEST_F(SplashTest, RealTimerTicksEveryClockPeriodAndHandsOverOnTheFortySixth) {
    frmSplash& splash = frmSplash::get();
    EXPECT_EQ(splash.Timer1.interval(), 1);
    auto* clock = splash.Timer1.findChild<QTimer*>();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->interval(), 55);
    EXPECT_TRUE(clock->isActive()); // running from creation, before it is shown

    int ticks = 0;
    int handedOverAt = 0;
    // A copy of the handler, taken before it is replaced and captured by value. Calling
    // Timer1.Tick from inside the wrapper would call the wrapper itself without end.
    const Handler real = splash.Timer1.Tick;
    splash.Timer1.Tick = [&, real] {
        ++ticks;
        real();
        if (!handedOverAt && Form1::existing())
            handedOverAt = ticks;
    };
    // Reaches the splash obtained above, with the counting handler already in place, and leaves
    // its timer running.
    open(false);
    // Waits two ticks past the expected hand-over, so the checks below also cover a splash that
    // goes on ticking while hidden.
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 48; }));
    EXPECT_EQ(handedOverAt, 46);
    EXPECT_FALSE(splash.visible());
    EXPECT_TRUE(Form1::existing()->visible());
    EXPECT_TRUE(clock->isActive()); // keeps ticking, hidden
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    bool dismisses;
};
using test::PrintTo;

class SplashKeyTest : public SplashTest, public ::testing::WithParamInterface<KeyCase> {};

// Keys that produce a character close the splash, control characters included: Esc gives 27, Enter
// 13 and Backspace 8. Arrows, function keys and Shift produce none and leave it open.
TEST_P(SplashKeyTest, CharacterKeysCloseTheSplashAndEndTheProgram) {
    const KeyCase& c = GetParam();
    frmSplash& splash = open();
    // Sent to the native window and not to a chosen widget, so Qt routes the key to its receiver
    // as it does for a real one.
    QTest::keyClick(splash.topLevel()->windowHandle(), c.key);
    EXPECT_EQ(Application::hasEnded(), c.dismisses);
    EXPECT_EQ(Form1::existing(), nullptr);
    if (c.dismisses) {
        // The splash has been destroyed here, so the reference must not be used; only existing()
        // may be asked.
        EXPECT_EQ(frmSplash::existing(), nullptr);
    } else {
        EXPECT_EQ(frmSplash::existing(), &splash);
        EXPECT_TRUE(splash.visible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SplashKeyTest,
    ::testing::Values(KeyCase{"Letter", Qt::Key_A, true}, KeyCase{"Digit", Qt::Key_7, true},
                      KeyCase{"Space", Qt::Key_Space, true}, KeyCase{"Enter", Qt::Key_Return, true},
                      KeyCase{"Esc", Qt::Key_Escape, true},
                      KeyCase{"Backspace", Qt::Key_Backspace, true},
                      KeyCase{"Left", Qt::Key_Left, false}, KeyCase{"Down", Qt::Key_Down, false},
                      KeyCase{"F1", Qt::Key_F1, false}, KeyCase{"F5", Qt::Key_F5, false},
                      KeyCase{"Shift", Qt::Key_Shift, false}),
    test::RowName());

struct ClickCase {
    const char* name;
    // A point of the splash's surface in twips, or (-1, -1) for the centre of
    // the expected control.
    int x, y;
    // The control under the point; nullptr for the window's own surface.
    Control* (*under)(frmSplash&);
    bool dismisses;
};
Control* frame(frmSplash& s) { return &s.Frame1; }

class SplashClickTest : public SplashTest, public ::testing::WithParamInterface<ClickCase> {};

// Only the bare parts of Frame1 react. The labels and pictures lying on it do not pass a click on
// to it, and the margin around it ignores clicks.
TEST_P(SplashClickTest, OnlyTheBluePanelClosesTheSplash) {
    const ClickCase& c = GetParam();
    frmSplash& splash = open();
    QWidget* surface = splash.surface();
    Control* expected = c.under ? c.under(splash) : nullptr;
    QPoint at = pixels(c.x, c.y);
    // A negative x asks for the centre of the control, so such a row must name one. mapTo converts
    // through the parents in between, since the control may sit inside the frame.
    if (c.x < 0) {
        QWidget* w = expected->widget();
        at = w->mapTo(surface, w->rect().center());
    }
    // childAt gives the deepest visible child, or null on the bare surface. Checking it first
    // makes a moved control fail here instead of letting the click land on something else.
    QWidget* hit = surface->childAt(at);
    ASSERT_EQ(hit, expected ? expected->widget() : nullptr);
    QWidget* target = hit ? hit : surface;
    // The event goes straight to the target, which expects the point in its own coordinates, not
    // the surface's.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(surface, at));

    EXPECT_EQ(Application::hasEnded(), c.dismisses);
    EXPECT_EQ(Form1::existing(), nullptr);
    if (!c.dismisses) {
        EXPECT_EQ(frmSplash::existing(), &splash);
        EXPECT_TRUE(splash.visible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, SplashClickTest,
    ::testing::Values(
        ClickCase{"LeftStrip", 210, 2000, frame, true},
        ClickCase{"TopStrip", 3000, 180, frame, true},
        ClickCase{"RightStrip", 7170, 2000, frame, true},
        ClickCase{"BottomStrip", 3000, 4132, frame, true},
        ClickCase{"LargePicture", 750, 3120, [](frmSplash& s) -> Control* { return &s.Image1; },
                  false},
        ClickCase{"CompanyLabel", -1, -1,
                  [](frmSplash& s) -> Control* { return &s.lblCompanyProduct; }, false},
        ClickCase{"ProductLabel", -1, -1,
                  [](frmSplash& s) -> Control* { return &s.lblProductName; }, false},
        ClickCase{"EditionLabel", -1, -1, [](frmSplash& s) -> Control* { return &s.Label2; },
                  false},
        ClickCase{"PlatformLabel", -1, -1, [](frmSplash& s) -> Control* { return &s.lblPlatform; },
                  false},
        ClickCase{"VersionLabel", -1, -1, [](frmSplash& s) -> Control* { return &s.lblA; }, false},
        ClickCase{"LoadingLabel", -1, -1, [](frmSplash& s) -> Control* { return &s.Label1; },
                  false},
        ClickCase{"SmallPicture", -1, -1, [](frmSplash& s) -> Control* { return &s.Image2; },
                  false},
        ClickCase{"LeftMargin", 60, 2000, nullptr, false},
        ClickCase{"TopMargin", 3000, 50, nullptr, false},
        ClickCase{"RightMargin", 7320, 2000, nullptr, false},
        ClickCase{"BottomMargin", 3000, 4215, nullptr, false}),
    test::RowName());

TEST_F(SplashTest, ClosingTheSplashEndsTheEventLoopWithStatusZero) {
    frmSplash& splash = open();
    QWidget* strip = splash.Frame1.widget();
    // Delayed until exec() is running, because a request to quit made before the loop starts has
    // no effect on it.
    QTimer::singleShot(0, strip, [strip] {
        QTest::mouseClick(strip, Qt::LeftButton, {}, {4, 60});
    });
    // A program that stays alive would hang here; give up instead.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Makes exec() return 1, so the comparison with 0 below fails instead of the run hanging.
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(1); });
    watchdog.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(Application::hasEnded());
    EXPECT_EQ(Form1::existing(), nullptr);
}

struct QuitCase {
    const char* name;
    void (*quit)(Form1&);
};
class SplashQuitTest : public SplashTest, public ::testing::WithParamInterface<QuitCase> {};

// A hidden splash that is still loaded keeps the program alive when the main window is merely
// unloaded, so quitting has to take the splash down too.
TEST_P(SplashQuitTest, QuittingTheMainWindowEndsTheProgramWithTheHiddenSplashLoaded) {
    frmSplash& splash = open();
    tick(splash, 46);
    Form1* form = Form1::existing();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->topLevel()));
    ASSERT_EQ(frmSplash::existing(), &splash);
    ASSERT_FALSE(splash.visible());
    // Both windows are destroyed by this call; form and splash must not be used after it.
    GetParam().quit(*form);
    EXPECT_TRUE(Application::hasEnded());
    EXPECT_EQ(frmSplash::existing(), nullptr);
    EXPECT_EQ(Form1::existing(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SplashQuitTest,
    ::testing::Values(QuitCase{"QuitProgram", [](Form1& form) { test::clickOn(form.Label3); }},
                      QuitCase{"CloseRequest", [](Form1& form) { form.topLevel()->close(); }}),
    test::RowName());

TEST_F(SplashTest, RenderedColoursFlagsAndPlace) {
    frmSplash& splash = open();
    EXPECT_EQ(splash.surface()->size(), QSize(492, 283));
    // The first four points lie in the magenta margin and the last four on the blue frame. They
    // are the points of the click test, so the colour tells where a click closes the splash.
    const struct {
        int x, y;
        QColor colour;
    } points[] = {
        {60, 2000, QColor(255, 0, 255)},   {3000, 50, QColor(255, 0, 255)},
        {7320, 2000, QColor(255, 0, 255)}, {3000, 4215, QColor(255, 0, 255)},
        {210, 2000, QColor(0, 0, 255)},    {3000, 180, QColor(0, 0, 255)},
        {7170, 2000, QColor(0, 0, 255)},   {3000, 4132, QColor(0, 0, 255)},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(pixelAt(splash, p.x, p.y), p.colour);
    }

    // The two hints are single bits and can be tested with a plain AND. The window type is a value
    // whose bits overlap with other types, so it is masked out and compared whole.
    const Qt::WindowFlags flags = splash.topLevel()->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_FALSE(flags & Qt::WindowTitleHint);
    // The splash type keeps it off the taskbar.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::SplashScreen);
    EXPECT_EQ(splash.caption(), "");
}

// The fixed dialog border: the old platform's raised edge, three pixels deep
// around the client, which keeps its size and every control its place; the
// window is centred as a whole.
TEST_F(SplashTest, FixedDialogFrameAroundTheClientCentredAsAWhole) {
    frmSplash& splash = open();
    QWidget* top = splash.topLevel();
    EXPECT_EQ(splash.surface()->size(), QSize(492, 283));
    EXPECT_EQ(splash.surface()->mapTo(top, QPoint(0, 0)), QPoint(3, 3));
    const QRect frame = top->frameGeometry();
    // The client plus three pixels on either side: 492 + 6 = 498 and 283 + 6 = 289.
    EXPECT_EQ(frame.size(), QSize(498, 289));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the full screen, taskbar area included, with halves rounded down: a screen 1024
    // wide gives (1024 - 498) / 2 = 263.
    EXPECT_EQ(frame.left(), (screen.width() - 498) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - 289) / 2);

    // From the outside in, on each side, half way along it: light or dark
    // shadow, highlight or shadow, the face, then the client's magenta.
    const QImage shot = top->grab().toImage();
    const QColor light(223, 223, 223), highlight(255, 255, 255), face(192, 192, 192);
    const QColor shadow(128, 128, 128), darkShadow(0, 0, 0), client(255, 0, 255);
    // Each row starts on the outermost pixel and steps inwards. On the right that is x = 497, 496
    // and 495 for the border, then 494, the client's last column (3 + 491).
    const struct {
        const char* side;
        QPoint from, step;
        QColor rings[4];
    } sides[] = {
        {"left", {0, 144}, {1, 0}, {light, highlight, face, client}},
        {"top", {249, 0}, {0, 1}, {light, highlight, face, client}},
        {"right", {497, 144}, {-1, 0}, {darkShadow, shadow, face, client}},
        {"bottom", {249, 288}, {0, -1}, {darkShadow, shadow, face, client}},
    };
    for (const auto& side : sides) {
        for (int ring = 0; ring < 4; ++ring) {
            SCOPED_TRACE(testing::Message() << side.side << " ring " << ring);
            EXPECT_EQ(shot.pixelColor(side.from + ring * side.step), side.rings[ring]);
        }
    }
}

TEST_F(SplashTest, DesignOfTheControls) {
    frmSplash& splash = open();
    // Where each control stands and how large it is shows in the reference
    // picture (windows/form1_test.cpp, ReferenceRendering); here what a
    // picture cannot tell apart.
    EXPECT_EQ(splash.Frame1.backColor(), QColor(0, 0, 255));
    // Image1 stretches its picture to the size of the control, while Image2 shows its picture
    // unscaled.
    EXPECT_TRUE(static_cast<QLabel*>(splash.Image1.widget())->hasScaledContents());
    EXPECT_FALSE(static_cast<QLabel*>(splash.Image2.widget())->hasScaledContents());

    // Read from the class and not written as a number, so the three labels without a colour of
    // their own follow the default.
    const QColor standard = Label::defaultForeColor();
    // fitsText marks the labels whose size follows their caption. For the others the size is not
    // checked here.
    const struct {
        Label* label;
        const char* caption;
        QColor colour;
        int pixelSize;
        bool bold, italic, fitsText;
        Qt::Alignment alignment;
    } labels[] = {
        {&splash.lblCompanyProduct, "Orvid's", QColor(192, 0, 192), 21, true, false, true,
         Qt::AlignLeft},
        {&splash.lblProductName, "Lumiver", QColor(255, 192, 255), 37, true, false, true,
         Qt::AlignLeft},
        {&splash.Label2, "Easter Edition '01", QColor(255, 0, 255), 18, false, true, false,
         Qt::AlignLeft},
        {&splash.lblPlatform, "Win9x", standard, 21, true, false, true, Qt::AlignRight},
        {&splash.lblA, "1.01", standard, 16, true, false, true, Qt::AlignRight},
        {&splash.Label1, "Loading...", standard, 12, true, false, false, Qt::AlignLeft},
    };
    for (const auto& d : labels) {
        SCOPED_TRACE(d.caption);
        auto* w = static_cast<QLabel*>(d.label->widget());
        EXPECT_EQ(d.label->caption(), d.caption);
        EXPECT_EQ(w->text(), d.caption);
        EXPECT_EQ(d.label->foreColor(), d.colour);
        EXPECT_FALSE(w->autoFillBackground()); // transparent
        EXPECT_EQ(w->font().pixelSize(), d.pixelSize);
        EXPECT_EQ(w->font().bold(), d.bold);
        EXPECT_EQ(w->font().italic(), d.italic);
        // Masked because the label's alignment also holds a vertical part, which the table does
        // not give.
        EXPECT_EQ(w->alignment() & Qt::AlignHorizontal_Mask, d.alignment);
        if (d.fitsText) {
            EXPECT_EQ(w->size(), w->sizeHint());
        }
        // Drawn over the backdrop.
        EXPECT_EQ(splash.Frame1.widget()->childAt(w->geometry().center()), w);
    }
}

} // namespace
} // namespace lumiver
