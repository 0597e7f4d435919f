// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>

#include "platform/toolkit/image.h"
#include "platform/toolkit/label.h"

namespace lumiver {

namespace {

// A label or an image: a label with a Click handler is a push button, other
// labels plain text, an image a picture. A label's name is its caption
// (Label keeps it in step), the description what the program set. What
// cannot be clicked (hidden, or under another control) reports that it is
// not showing, and its action does nothing, as a click would.
class ShownControlAccessible : public QAccessibleWidget {
public:
    ShownControlAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role), role_(role) {}

    QAccessible::Role role() const override { return clickable() ? QAccessible::Button : role_; }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const Control* c = control();
        if (!c || !c->reachable()) {
            state.offscreen = true;
            state.invisible = state.invisible || !widget()->isVisible();
        }
        return state;
    }

    QStringList actionNames() const override {
        return clickable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        Control* c = control();
        if (action == pressAction() && clickable() && c->reachable())
            dispatch(c->Click);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The control is gone before its widget when a window is torn down.
    Control* control() const { return Control::of(widget()); }
    bool clickable() const {
        const Control* c = control();
        return c && dynamic_cast<const Label*>(c) && c->Click;
    }
    QAccessible::Role role_;
};

// A drop-down list known by its given name; Qt's own answers the shown entry
// as the name on this platform, so a screen reader would say "/" and not
// which list it is. The entry is the value; the popup's list is the child.
class NamedComboAccessible : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return combo()->accessibleName();
        case QAccessible::Value:
            return combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        const bool open = combo()->view()->isVisible();
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* controlInterface(const QString&, QObject* object) {
    Control* control = Control::of(object);
    if (!control)
        return nullptr;
    if (dynamic_cast<Label*>(control))
        return new ShownControlAccessible(control->widget(), QAccessible::StaticText);
    if (dynamic_cast<Image*>(control))
        return new ShownControlAccessible(control->widget(), QAccessible::Graphic);
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new NamedComboAccessible(combo);
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    (void)installed;
}

} // namespace lumiver
