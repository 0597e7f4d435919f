// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDeadlineTimer>
#include <QIcon>
#include <QKeySequence>
#include <QMargins>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/toolkit/control.h"
#include "platform/toolkit/handler.h"

class QMainWindow;
class QMenuBar;

namespace lumiver {

class TopLevel;

// Where a window of the given outer extent starts so that it is centred on a
// screen of the given extent (twips): the difference rounded to whole twips,
// halves to even, then halved toward zero. Not clamped.
int centredEdge(double screenExtent, double windowExtent);

// Runs `step` once every window shown has painted, or a second from now at
// the latest: for what a hidden window gives back, which would otherwise
// hold up the first paint of the window shown in its place (the splash
// hides, then the main window shows). Nothing runs when `context` has gone.
void afterShownWindowsPainted(QObject* context, std::function<void()> step);

// A window of the old toolkit over a QMainWindow whose central widget is the
// client area. Lifetime: created, then loaded (Load), shown and hidden with
// setVisible, unloaded (destroyed with its controls). The application ends
// when the last loaded window unloads (Application).
class Window : public QObject, public Container {
public:
    Window();
    ~Window() override;

    QWidget* surface() const override;
    Window& window() override { return *this; }
    QWidget* topLevel() const;
    QMenuBar* menuBar() const;

    // Design settings.
    void setCaption(const QString& caption);
    QString caption() const;
    void setBackColor(const QColor& color);
    void setClientSize(int widthTwips, int heightTwips);
    // A title bar with the caption alone, no close, minimise or maximise button.
    void setCaptionOnlyTitleBar();
    // No title bar and no taskbar entry (a splash).
    void setBorderless();
    // A fixed dialog border on a window without a title bar: the old
    // platform's 3-pixel raised edge around the client area, drawn by the
    // window itself, since window managers draw nothing around a splash.
    // The window's outer size grows by it; the client keeps its size.
    void setDialogFrame();
    void setIcon(const QIcon& icon);
    // Keys that run a handler wherever the focus is in the window.
    void setKeyCommand(const QKeySequence& keys, Handler handler);
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool keyPreview() const { return keyPreview_; }

    // Lifetime. initialize() is the creation step: it loads the window first,
    // since every Initialize handler touches the window's controls.
    void initialize();
    // The work of showing that can be done before the window loads: styles
    // and fonts applied, sizes worked out, the native window made. Reads
    // nothing and raises no event.
    void prepareAhead();
    void load();
    // Runs `step` as the window loads, before its Load handler (at once when
    // it is loaded already): the controls' first readings of folders and
    // drives, so that a window built ahead of its time reads nothing until
    // it loads, and then reads what is there at that moment.
    void whenLoading(std::function<void()> step);
    bool loaded() const { return loaded_; }
    bool unloaded() const { return unloaded_; }
    void setVisible(bool visible);
    bool visible() const;
    void unload();
    // Ends the window without raising events (the application is ending).
    void discard();

    // Geometry in twips. The outer size and place include the frame the
    // window manager draws; before the first showing that frame is asked of
    // the window manager, and taken as none where none answers.
    static int screenWidth();
    static int screenHeight();
    int outerWidth() const;
    int outerHeight() const;
    int left() const;
    int top() const;
    // Moves the outer window there, keeping its size.
    void move(int left, int top);
    // Moves the window so that it is centred on the screen (centredEdge).
    void centreOnScreen();

    Handler Initialize;
    Handler Load;
    Handler Activate;
    Handler MouseMove;
    Handler KeyPress;
    // A close request from outside (window manager, taskbar). Without a
    // handler the window unloads.
    Handler CloseRequest;
    // A file or folder dropped on the window from a file manager; without a
    // handler the window takes no drops. Raised once the drop is over, so
    // the file manager never waits for the handler.
    Handler DragDrop;
    // The path dropped last: the first local file of the drop, exactly as
    // its bytes name it.
    const QString& droppedPath() const { return droppedPath_; }

    // Called by Control.
    void registerControl(Control* control);

private:
    friend class TopLevel;
    void activated();
    void closeRequested();
    void dropped(const QString& path);
    void focusFirstControl();
    QMargins frame() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TopLevel* top_;
    QWidget* surface_;
    std::vector<Control*> controls_;
    std::vector<std::function<void()>> loading_;
    QString droppedPath_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool shownOnce_ = false;
    bool keyPreview_ = false;
    bool titleAndBorderOnly_ = false;
    // What the window manager said of the frame before the first showing.
    mutable std::optional<QMargins> frameAsked_;
    // When the answer is due, once the question was asked ahead.
    std::optional<QDeadlineTimer> frameAnswerBy_;
    // Asked ahead, no window manager would answer: none is asked again.
    bool noFrameAnswer_ = false;
};

} // namespace lumiver
