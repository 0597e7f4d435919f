// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <initializer_list>
#include <vector>

#include "platform/toolkit/handler.h"

class QWidget;

namespace lumiver {

// Font as the design gives it: name, size in points, style.
struct FontSpec {
    QString name;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
};

// Fonts a window will ask for when it is created later: the toolkit loads them
// while the application is idle after its first window has painted, so that
// window appears without waiting for them.
void preloadFonts(std::initializer_list<FontSpec> fonts);
// Loads the fonts given to preloadFonts (the toolkit calls this when idle).
void loadPreloadedFonts();

enum class Alignment { Left, Center, Right };

// Anything that holds controls: a window's client area, a frame, a picture box.
class Window;
class Container {
public:
    virtual ~Container() = default;
    virtual QWidget* surface() const = 0;
    virtual Window& window() = 0;
};

// A command of a control's key menu: its caption and what it runs.
struct MenuEntry {
    QString caption;
    Handler run;
};

// One control of a window. It owns its Qt widget and gives it the old
// toolkit's event behaviour:
// - mouse moves reach only the control under the pointer; one without a
//   MouseMove handler swallows them instead of passing them to its parent;
// - Click is a press and release of the primary button on the control;
// - GotFocus/LostFocus follow the focus within the application, not the
//   window system's activation of other programs.
class Control : public QObject {
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* widget() const { return widget_; }
    Window& window() const { return window_; }

    // Left, top, width, height in twips within the parent.
    void setBounds(int left, int top, int width, int height);
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void setVisible(bool visible);
    bool visible() const;

    void setFont(const FontSpec& font);
    // Puts the control above its siblings.
    void bringToFront();
    // The name assistive technologies (screen readers) give the control, and
    // what they say it does.
    void setAccessibleName(const QString& name);
    void setAccessibleDescription(const QString& text);
    // Whether a click can reach the control now: it shows, its window shows,
    // and nothing lies over its middle.
    bool reachable() const;
    // The control whose own widget this is, if any.
    static Control* of(const QObject* widget);

    // Position in the window's tab order; controls that take no focus keep a
    // position too, as in the design, and are skipped.
    void setTabIndex(int index) { tabIndex_ = index; }
    int tabIndex() const { return tabIndex_; }
    bool canTakeFocus() const;
    void setFocus();

    // Keys that run a handler while the control has the focus; the control
    // itself never sees them.
    void setKeyCommand(const QKeySequence& keys, Handler handler);
    // The menu that the Menu key or Shift+F10 opens while the control has the
    // focus; a right click still opens nothing.
    void setKeyMenu(std::vector<MenuEntry> entries);

    Handler MouseMove;
    Handler Click;
    Handler GotFocus;
    Handler LostFocus;
    Handler KeyDown;
    Handler KeyPress;
    Handler KeyUp;

protected:
    Control(Container& parent, QWidget* widget);
    // Routes the events of a helper widget (a list's viewport) through this control.
    void adopt(QWidget* part);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openKeyMenu();
    Window& window_;
    QWidget* widget_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::vector<MenuEntry> keyMenu_;
    int tabIndex_ = -1;
    bool focused_ = false;
    bool pressed_ = false;
};

// Whether a typed key is a character key, the only kind KeyPress reports.
bool isCharacterKey(const QString& text);

} // namespace lumiver
