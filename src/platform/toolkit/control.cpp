// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/control.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <vector>

#include "platform/toolkit/accessible.h"
#include "platform/toolkit/focus_frame.h"
#include "platform/toolkit/startup_prefetch.h"
#include "platform/toolkit/units.h"
#include "platform/toolkit/window.h"

namespace lumiver {

namespace {

QHash<const QObject*, Control*>& controlsByWidget() {
    static QHash<const QObject*, Control*> controls;
    return controls;
}

} // namespace

Control::Control(Container& parent, QWidget* widget) : window_(parent.window()), widget_(widget) {
    installAccessibleControls();
    controlsByWidget().insert(widget_, this);
    widget_->setParent(parent.surface());
    // Drops go to the window, which opens what is dropped.
    widget_->setAcceptDrops(false);
    adopt(widget_);
    // Controls are placed by their bounds. Shown unsized, Qt would first size
    // it to its content, which asks the font system for the default font
    // that most controls never use.
    widget_->resize(widget_->size());
    widget_->show();
    window_.registerControl(this);
}

Control::~Control() {
    controlsByWidget().remove(widget_);
    // The parent may have gone first when a whole window is torn down.
    QPointer<QWidget> guard(widget_);
    delete guard.data();
}

void Control::adopt(QWidget* part) {
    part->setMouseTracking(true);
    part->setAttribute(Qt::WA_NoMousePropagation);
    part->installEventFilter(this);
}

void Control::setBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    widget_->setGeometry(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

void Control::setVisible(bool visible) { widget_->setVisible(visible); }
bool Control::visible() const { return !widget_->isHidden(); }

namespace {

// The families to ask Qt for: the design's own when it is installed, else
// the faces substituted for it (Application::initialize). Asked for a family
// that is missing, Qt searches all fallbacks before it tries the substitutes,
// for every size and style, which costs milliseconds at each window's start.
QStringList familiesFor(const QString& name) {
    static QHash<QString, QStringList> known;
    auto it = known.constFind(name);
    if (it != known.constEnd())
        return *it;
    QStringList families{name};
    const QStringList substitutes = QFont::substitutes(name);
    if (!substitutes.isEmpty()) {
        bool installed = false;
        for (QString family : QFontDatabase::families()) {
            // "Family [Foundry]" where several foundries make it.
            if (const qsizetype bracket = family.indexOf(QLatin1String(" [")); bracket > 0)
                family.truncate(bracket);
            installed = installed || family.compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!installed)
            families = substitutes;
    }
    return *known.insert(name, families);
}

QFont fontFor(const FontSpec& wanted) {
    // No font is asked for before Qt's list of fonts is made.
    finishFontListPrefetch();
    QFont font;
    font.setFamilies(familiesFor(wanted.name));
    font.setPixelSize(pointsToPixels(wanted.points));
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

std::vector<FontSpec>& preloaded() {
    static std::vector<FontSpec> fonts;
    return fonts;
}

} // namespace

void preloadFonts(std::initializer_list<FontSpec> fonts) {
    preloaded().insert(preloaded().end(), fonts.begin(), fonts.end());
}

void loadPreloadedFonts() {
    for (const FontSpec& wanted : preloaded())
        QFontMetrics(fontFor(wanted)).horizontalAdvance(QStringLiteral("Ag"));
}

void Control::setFont(const FontSpec& wanted) { widget_->setFont(fontFor(wanted)); }

void Control::bringToFront() { widget_->raise(); }

void Control::setAccessibleName(const QString& name) { widget_->setAccessibleName(name); }

void Control::setAccessibleDescription(const QString& text) {
    widget_->setAccessibleDescription(text);
}

bool Control::reachable() const {
    QWidget* top = widget_->window();
    if (!widget_->isVisible() || !top->isVisible())
        return false;
    QWidget* hit = top->childAt(widget_->mapTo(top, widget_->rect().center()));
    return hit == widget_ || widget_->isAncestorOf(hit);
}

Control* Control::of(const QObject* widget) { return controlsByWidget().value(widget); }

bool Control::canTakeFocus() const {
    return widget_->focusPolicy() != Qt::NoFocus && widget_->isVisibleTo(widget_->window()) &&
           widget_->isEnabled();
}

void Control::setFocus() {
    widget_->setFocus(Qt::OtherFocusReason);
    // Where the window system has not activated the window yet (offscreen,
    // or before the first paint), the focus still arrives now, as it did.
    if (!focused_) {
        focused_ = true;
        dispatch(GotFocus);
    }
}

void Control::setKeyCommand(const QKeySequence& keys, Handler handler) {
    auto* shortcut = new QShortcut(keys, widget_);
    shortcut->setContext(Qt::WidgetShortcut);
    QObject::connect(shortcut, &QShortcut::activated, this,
                     [handler = std::move(handler)] { dispatch(handler); });
}

void Control::setKeyMenu(std::vector<MenuEntry> entries) {
    const bool first = keyMenu_.empty();
    keyMenu_ = std::move(entries);
    if (!first)
        return;
    widget_->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        setKeyCommand(keys, [this] { openKeyMenu(); });
}

void Control::openKeyMenu() {
    auto* menu = new QMenu(widget_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry& entry : keyMenu_) {
        // Captions are text: an ampersand is shown, never a mnemonic.
        QAction* action = menu->addAction(QString(entry.caption).replace('&', "&&"));
        QObject::connect(action, &QAction::triggered, this, [run = entry.run] { dispatch(run); });
    }
    // Under the entry that has the focus, as a pointer's menu opens under it.
    QPoint at = widget_->rect().center();
    QWidget* from = widget_;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget_);
        view && view->currentIndex().isValid()) {
        from = view->viewport();
        const QRect entry = view->visualRect(view->currentIndex()) & from->rect();
        if (!entry.isEmpty())
            at = entry.bottomLeft();
    }
    menu->popup(from->mapToGlobal(at));
}

bool isCharacterKey(const QString& text) {
    if (text.isEmpty())
        return false;
    const char16_t c = text.at(0).unicode();
    return c != 0x7F && c != u'\t';
}

bool Control::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        dispatch(MouseMove);
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressed_ = true;
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        if (me->button() == Qt::LeftButton && pressed_) {
            pressed_ = false;
            if (w->rect().contains(me->position().toPoint()))
                dispatch(Click);
        }
        break;
    }
    case QEvent::FocusIn:
        if (watched == widget_)
            showFocusFrame(widget_, true);
        if (watched == widget_ && !focused_) {
            focused_ = true;
            dispatch(GotFocus);
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup (the drive list's, a key menu) keeps the frame where the
        // focus comes back to.
        if (watched == widget_ && reason != Qt::PopupFocusReason)
            showFocusFrame(widget_, false);
        // Another program taking the focus, or a popup, is not a focus change
        // within the application.
        if (watched == widget_ && focused_ && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            focused_ = false;
            dispatch(LostFocus);
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        dispatch(KeyDown);
        if (isCharacterKey(ke->text()))
            dispatch(KeyPress);
        break;
    }
    case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            dispatch(KeyUp);
        break;
    default:
        break;
    }
    return false;
}

} // namespace lumiver
