// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/focus_frame.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "platform/toolkit/palette.h"

namespace lumiver {

namespace {

// Lays a mouse-transparent child widget over a control and paints a border in it. showFocusFrame
// makes the child at the first request to show, finds it again by its object name and then only
// toggles its visibility. The child filters its control's events to keep the control's size and
// stay on top.
constexpr int kWidth = 2;

class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* control) : QWidget(control) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focusFrame"));
        control->installEventFilter(this);
        follow();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor colour = systemColors().color(QPalette::Active, QPalette::Highlight);
        const QRect r = rect();
        p.fillRect(QRect(r.left(), r.top(), r.width(), kWidth), colour);
        // QRect::bottom() is the last row inside, hence the + 1: at height 20 it is 19, and the
        // strip covers rows 18 and 19.
        p.fillRect(QRect(r.left(), r.bottom() - kWidth + 1, r.width(), kWidth), colour);
        p.fillRect(QRect(r.left(), r.top(), kWidth, r.height()), colour);
        p.fillRect(QRect(r.right() - kWidth + 1, r.top(), kWidth, r.height()), colour);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            follow();
        // Above whatever the control shows (a list's rows, its scroll bar).
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Show)
            raise();
        return false;
    }

private:
    void follow() {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

// FocusFrame declares no Q_OBJECT, so the type alone would match any QWidget; the name picks the
// frame, and no other direct child may carry it.
FocusFrame* frameOf(QWidget* control) {
    return control->findChild<FocusFrame*>(QStringLiteral("focusFrame"),
                                           Qt::FindDirectChildrenOnly);
}

} // namespace

void showFocusFrame(QWidget* control, bool shown) {
    FocusFrame* frame = frameOf(control);
    if (!frame) {
        if (!shown)
            return;
        frame = new FocusFrame(control);
    }
    frame->setVisible(shown);
    if (shown)
        frame->raise();
}

} // namespace lumiver
