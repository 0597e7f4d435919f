// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <functional>

namespace lumiver {

// The list view both list controls use: single selection, uniform rows, and
// the old toolkit's list box input. Only the primary button selects; the other
// buttons leave the selection and the focus entry where they were. Once an
// entry is selected the user can move the selection but never clear it.
class ListView : public QListView {
public:
    ListView();
    // The user selected an entry: a primary click on one (the one already
    // selected too), or a key or a drag moved the selection.
    std::function<void()> onUserSelect;
    std::function<void(int)> onOpen; // double-click or Enter on an entry
    bool openOnEnter = false;
    void reset() override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString& search) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    int selectedRow() const;
    // After Qt's own handling of an input: a selection cleared is put back,
    // a selection moved is reported.
    void settle(int before);
    // A layout made afresh, with no storage kept from a longer list.
    void freshLayout();
    // The most rows shown since the layout was last made afresh.
    int mostRows_ = 0;
};

} // namespace lumiver
