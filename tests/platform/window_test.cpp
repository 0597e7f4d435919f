// SPDX-License-Identifier: GPL-3.0-or-later
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "platform/toolkit/label.h"
#include "platform/toolkit/window.h"
#include "support/fixtures.h"

namespace lumiver {
namespace {

// A hidden window gives its native window back; shown again it is where it
// was and paints what it painted before.
TEST(HiddenWindow, GivesItsNativeWindowBackAndComesBackTheSame) {
    Window window;
    window.setClientSize(3000, 1500);
    window.setBackColor(QColor(0, 0, 255));
    Label label{window};
    label.setBounds(150, 150, 2000, 400);
    label.setCaption("Still here");
    window.setVisible(true);
    window.move(1500, 1200);
    const QImage before = window.surface()->grab().toImage();
    const QPoint place = window.topLevel()->pos();
    ASSERT_NE(window.topLevel()->windowHandle(), nullptr);

    window.setVisible(false);
    EXPECT_FALSE(window.visible());
    QTRY_VERIFY(window.topLevel()->windowHandle() == nullptr);
    // Hiding a hidden window again is harmless.
    window.setVisible(false);

    window.setVisible(true);
    EXPECT_TRUE(window.visible());
    ASSERT_NE(window.topLevel()->windowHandle(), nullptr);
    EXPECT_EQ(window.topLevel()->pos(), place);
    EXPECT_EQ(label.caption(), "Still here");
    EXPECT_EQ(window.surface()->grab().toImage(), before);
}

// Calls back on each event of one kind that an object receives.
class EventSeen : public QObject {
public:
    EventSeen(QObject* target, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_)
            seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

// A window hidden while another is shown in its place gives its native
// window back only after the other has painted, so the other does not wait.
TEST(HiddenWindow, GivesItsNativeWindowBackAfterTheWindowShownInItsPlaceHasPainted) {
    Window first;
    first.setClientSize(1500, 1500);
    Window second;
    second.setClientSize(3000, 1500);
    first.setVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.topLevel()));
    bool secondPainted = false;
    EventSeen paints(second.surface(), QEvent::Paint, [&] { secondPainted = true; });
    int gone = 0;
    bool secondPaintedBefore = false;
    EventSeen surface(first.topLevel()->windowHandle(), QEvent::PlatformSurface, [&] {
        ++gone;
        secondPaintedBefore = secondPainted;
    });

    first.setVisible(false);
    second.setVisible(true);
    QTRY_VERIFY(first.topLevel()->windowHandle() == nullptr);
    EXPECT_EQ(gone, 1);
    EXPECT_TRUE(secondPaintedBefore);
    EXPECT_TRUE(second.visible());
    EXPECT_NE(second.topLevel()->windowHandle(), nullptr);
}

} // namespace
} // namespace lumiver
