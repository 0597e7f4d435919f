// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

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
    EXPECT_EQ(window.topLevel()->windowHandle(), nullptr);
    // Hiding a hidden window again is harmless.
    window.setVisible(false);

    window.setVisible(true);
    EXPECT_TRUE(window.visible());
    ASSERT_NE(window.topLevel()->windowHandle(), nullptr);
    EXPECT_EQ(window.topLevel()->pos(), place);
    EXPECT_EQ(label.caption(), "Still here");
    EXPECT_EQ(window.surface()->grab().toImage(), before);
}

} // namespace
} // namespace lumiver
