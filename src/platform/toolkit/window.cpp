// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/system/directory_reader.h"
#include "platform/system/file_names.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/edges.h"
#include "platform/toolkit/known_volumes.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/title_bar.h"
#include "platform/toolkit/units.h"
#include "platform/toolkit/window_frame.h"

namespace lumiver {

namespace {

// The first local file named by a drop's URI list (file:///..., or
// file://localhost/...), from the bytes its percent-encoding gives, so a
// name that is not UTF-8 stays that name; empty when there is none.
QString firstLocalPath(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QStringLiteral("text/uri-list")))
        return {};
    for (QByteArray line : mime->data(QStringLiteral("text/uri-list")).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("file") ||
            !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            continue;
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (const QString path = pathOfFileUrl(bytes); !path.isEmpty())
            return path;
    }
    return {};
}

// What the window does with a drop: it opens what is dropped and never takes
// it away, so it asks the file manager for a copy (a move would have the
// file manager remove the source afterwards) or, failing that, a link.
bool takeAsCopy(QDropEvent* e) {
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (e->possibleActions() & action) {
            e->setDropAction(action);
            e->accept();
            return true;
        }
    }
    e->ignore();
    return false;
}

} // namespace

namespace {
void runAfterPaintsSoon();
} // namespace

class TopLevel : public QMainWindow {
public:
    explicit TopLevel(Window& owner) : owner_(owner) {}

    // The dialog frame's depth (drawDialogFrame).
    static constexpr int kDialogFrame = 3;
    void setDialogFrame() {
        dialogFrame_ = true;
        setContentsMargins(kDialogFrame, kDialogFrame, kDialogFrame, kDialogFrame);
    }

    // A paint of the window or of its client area.
    void notePainted() {
        painted_ = true;
        // Once this paint has reached the screen.
        runAfterPaintsSoon();
    }
    bool waitingForPaint() const { return isVisible() && !painted_; }

    // A hidden window gives its native window and the memory its contents
    // are drawn in back to the system; showing it again makes new ones.
    // Giving it back takes about a millisecond, so it waits for the window
    // shown in its place to paint first.
    void releaseNativeWindowSoon() {
        if (releaseAsked_ || isVisible() || !testAttribute(Qt::WA_WState_Created))
            return;
        releaseAsked_ = true;
        afterShownWindowsPainted(this, [this] {
            releaseAsked_ = false;
            if (!isVisible() && testAttribute(Qt::WA_WState_Created))
                destroy(true, true);
        });
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (dialogFrame_) {
            QPainter p(this);
            drawDialogFrame(p, rect());
        }
        notePainted();
    }
    void hideEvent(QHideEvent* e) override {
        painted_ = false;
        QMainWindow::hideEvent(e);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate)
            owner_.activated();
        return QMainWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The toolkit decides what a close request does; Qt never closes on its own.
        e->ignore();
        owner_.closeRequested();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { offer(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { offer(e); }
    void dropEvent(QDropEvent* e) override {
        const QString path = firstLocalPath(e->mimeData());
        if (!owner_.DragDrop || path.isEmpty() || !takeAsCopy(e)) {
            e->ignore();
            return;
        }
        owner_.dropped(path);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Keys that no control took reach the window; with key preview the
        // window's own KeyPress sees every character key typed in it.
        if (owner_.keyPreview() && isCharacterKey(e->text()))
            lumiver::dispatch(owner_.KeyPress);
        QMainWindow::keyPressEvent(e);
    }

private:
    void offer(QDropEvent* e) {
        if (!owner_.DragDrop || firstLocalPath(e->mimeData()).isEmpty())
            e->ignore();
        else
            takeAsCopy(e);
    }
    Window& owner_;
    bool dialogFrame_ = false;
    bool painted_ = false;
    bool releaseAsked_ = false;
};

namespace {

struct AfterPaints {
    QPointer<QObject> context;
    std::function<void()> step;
};

std::vector<AfterPaints>& afterPaints() {
    static std::vector<AfterPaints> steps;
    return steps;
}

// A window that never paints (minimised at once) holds the steps up no
// longer than this.
constexpr int kMostPaintWaitMs = 1000;

void runAfterPaints(bool whateverPaints) {
    if (!whateverPaints) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* top = dynamic_cast<TopLevel*>(w);
            if (top && top->waitingForPaint())
                return; // its paint calls again
        }
    }
    for (AfterPaints& waiting : std::exchange(afterPaints(), {})) {
        if (waiting.context)
            waiting.step();
    }
}

void runAfterPaintsSoon() {
    if (!afterPaints().empty())
        QTimer::singleShot(0, qApp, [] { runAfterPaints(false); });
}

} // namespace

void afterShownWindowsPainted(QObject* context, std::function<void()> step) {
    afterPaints().push_back({context, std::move(step)});
    QTimer::singleShot(0, qApp, [] { runAfterPaints(false); });
    QTimer::singleShot(kMostPaintWaitMs, qApp, [] { runAfterPaints(true); });
}

Window::Window() : top_(new TopLevel(*this)), surface_(new QWidget) {
    top_->setCentralWidget(surface_);
    // The designed colours stand beside the system's; both stay light
    // whatever scheme the desktop uses.
    top_->setPalette(systemColors());
    top_->setAttribute(Qt::WA_DeleteOnClose, false);
    surface_->setAutoFillBackground(true);
    surface_->setMouseTracking(true);
    // The surface's moves are the window's MouseMove; handing each one on to
    // the frame window as well would double the cost of every move.
    surface_->setAttribute(Qt::WA_NoMousePropagation);
    surface_->installEventFilter(this);
    top_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Drops land on the window, whatever control is under them.
    top_->setAcceptDrops(true);
}

Window::~Window() {
    Application::windowDestroyed(this);
    // Controls are members of the derived window and are gone by now.
    delete top_;
}

QWidget* Window::surface() const { return surface_; }
QWidget* Window::topLevel() const { return top_; }

QMenuBar* Window::menuBar() const {
    // A menu bar inside the window, also on desktops with a global menu, so
    // that the fixed layout holds.
    QMenuBar* bar = top_->menuBar();
    bar->setNativeMenuBar(false);
    bar->setAttribute(Qt::WA_NoMousePropagation);
    return bar;
}

void Window::setCaption(const QString& caption) { top_->setWindowTitle(caption); }
QString Window::caption() const { return top_->windowTitle(); }

void Window::setBackColor(const QColor& color) {
    setPaletteColors(surface_, {{QPalette::Window, color}});
}

void Window::setClientSize(int widthTwips, int heightTwips) {
    surface_->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void Window::setCaptionOnlyTitleBar() {
    top_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    titleAndBorderOnly_ = true;
}

void Window::setBorderless() {
    // The splash-screen type keeps the window out of the taskbar and
    // undecorated on every window manager.
    top_->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
}

void Window::setDialogFrame() { top_->setDialogFrame(); }

void Window::setIcon(const QIcon& icon) { top_->setWindowIcon(icon); }

void Window::setKeyCommand(const QKeySequence& keys, Handler handler) {
    auto* shortcut = new QShortcut(keys, top_);
    QObject::connect(shortcut, &QShortcut::activated, this,
                     [handler = std::move(handler)] { dispatch(handler); });
}

void Window::registerControl(Control* control) { controls_.push_back(control); }

void Window::initialize() {
    load();
    dispatch(Initialize);
}

void Window::prepareAhead() {
    top_->ensurePolished();
    top_->adjustSize();
    (void)top_->winId();
    // The window manager's answer on the frame comes while the window waits.
    if (!(top_->windowFlags() & Qt::FramelessWindowHint)) {
        if (titleAndBorderOnly_)
            askForTitleAndBorderOnly(top_);
        noFrameAnswer_ = !requestFrameExtents(top_);
        frameAnswerBy_ = QDeadlineTimer(kFrameAnswerWithinMs);
    }
}

void Window::load() {
    if (loaded_)
        return;
    loaded_ = true;
    unloaded_ = false;
    Application::windowLoaded(this);
    {
        // The file lists start in the same folder: one reading serves them;
        // the drive and directory lists share one reading of the drives.
        SharedFolderReading oneReading;
        SharedVolumeReading oneTable;
        for (const std::function<void()>& step : std::exchange(loading_, {}))
            step();
    }
    dispatch(Load);
}

void Window::whenLoading(std::function<void()> step) {
    if (loaded_)
        step();
    else
        loading_.push_back(std::move(step));
}

void Window::setVisible(bool visible) {
    if (!visible) {
        top_->hide();
        top_->releaseNativeWindowSoon();
        return;
    }
    load();
    if (!loaded_ || Application::hasEnded())
        return;
    // A window already on screen stays as it is: it neither comes to the
    // front nor takes the focus from another program.
    if (top_->isVisible())
        return;
    const bool first = !shownOnce_;
    shownOnce_ = true;
    if (titleAndBorderOnly_) {
        // Qt writes its own hints whenever it makes the native window (a
        // hidden window gives it back); ours go on top before it maps.
        (void)top_->winId();
        askForTitleAndBorderOnly(top_);
    }
    top_->show();
    top_->activateWindow();
    top_->raise();
    activated();
    if (first)
        focusFirstControl();
}

bool Window::visible() const { return top_->isVisible(); }

void Window::focusFirstControl() {
    std::vector<Control*> order = controls_;
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    Control* first = nullptr;
    QWidget* previous = nullptr;
    for (Control* c : order) {
        if (c->tabIndex() < 0 || c->widget()->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, c->widget());
        previous = c->widget();
        if (!first && c->canTakeFocus())
            first = c;
    }
    if (first)
        first->setFocus();
}

void Window::activated() {
    if (!loaded_ || Application::activeWindow() == this || !top_->isVisible())
        return;
    Application::setActiveWindow(this);
    dispatch(Activate);
}

void Window::closeRequested() {
    if (CloseRequest)
        dispatch(CloseRequest);
    else
        dispatch([this] { unload(); });
}

void Window::dropped(const QString& path) {
    droppedPath_ = path;
    QTimer::singleShot(0, this, [this] { dispatch(DragDrop); });
}

void Window::unload() {
    if (!loaded_)
        return;
    loaded_ = false;
    unloaded_ = true;
    top_->hide();
    // The window may be unloaded from one of its own handlers: destroy it
    // once that handler has returned.
    deleteLater();
    Application::windowUnloaded(this);
}

void Window::discard() {
    loaded_ = false;
    unloaded_ = true;
    top_->hide();
    deleteLater();
}

int Window::screenWidth() {
    return pixelsToTwips(QGuiApplication::primaryScreen()->geometry().width());
}

int Window::screenHeight() {
    return pixelsToTwips(QGuiApplication::primaryScreen()->geometry().height());
}

QMargins Window::frame() const {
    if (top_->isVisible()) {
        const QRect outer = top_->frameGeometry(), client = top_->geometry();
        return {client.left() - outer.left(), client.top() - outer.top(),
                outer.right() - client.right(), outer.bottom() - client.bottom()};
    }
    if (top_->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (!frameAsked_) {
        // The frame follows the hints, which go on before the question.
        (void)top_->winId();
        if (titleAndBorderOnly_)
            askForTitleAndBorderOnly(top_);
        frameAsked_ =
            (noFrameAnswer_ ? knownFrameExtents(top_)
                            : askFrameExtents(top_, frameAnswerBy_.value_or(
                                                        QDeadlineTimer(kFrameAnswerWithinMs))))
                .value_or(QMargins());
    }
    return *frameAsked_;
}

int Window::outerWidth() const {
    top_->ensurePolished();
    top_->adjustSize();
    const QMargins m = frame();
    return pixelsToTwips(top_->width() + m.left() + m.right());
}

int Window::outerHeight() const {
    top_->ensurePolished();
    top_->adjustSize();
    const QMargins m = frame();
    return pixelsToTwips(top_->height() + m.top() + m.bottom());
}

int Window::left() const { return pixelsToTwips(top_->geometry().x() - frame().left()); }
int Window::top() const { return pixelsToTwips(top_->geometry().y() - frame().top()); }

void Window::move(int left, int top) {
    const QPoint outer(twipsToPixels(left), twipsToPixels(top));
    if (top_->isVisible()) {
        top_->move(outer);
        return;
    }
    // Not shown yet: the client goes where the frame asked of the window
    // manager leaves it, and the window manager keeps it there as it maps
    // the window (Qt asks for static gravity with a client position).
    const QMargins m = frame();
    top_->setGeometry(QRect(outer + QPoint(m.left(), m.top()), top_->size()));
}

int centredEdge(double screenExtent, double windowExtent) {
    // nearbyint rounds halves to even in the default rounding mode; integer
    // division then drops the remainder toward zero.
    const auto difference = static_cast<long long>(std::nearbyint(screenExtent - windowExtent));
    return int(difference / 2);
}

void Window::centreOnScreen() {
    move(centredEdge(screenWidth(), outerWidth()), centredEdge(screenHeight(), outerHeight()));
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_ && event->type() == QEvent::MouseMove)
        dispatch(MouseMove);
    else if (watched == surface_ && event->type() == QEvent::Paint)
        top_->notePainted();
    return false;
}

} // namespace lumiver
