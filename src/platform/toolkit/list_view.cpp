// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/toolkit/list_row_model.h"

namespace lumiver {

namespace {

bool primaryOnly(const QMouseEvent* e) {
    return e->button() == Qt::LeftButton ||
           (e->button() == Qt::NoButton && !(e->buttons() & ~Qt::MouseButtons(Qt::LeftButton)));
}

// Takes an event of another button away from the list: true when it did.
bool swallowOtherButtons(QMouseEvent* e) {
    if (primaryOnly(e))
        return false;
    e->accept();
    return true;
}

// Rows of plain text are as tall as their font's lines, as the old list
// boxes had them; a style that pads its rows (Adwaita) would otherwise show
// fewer entries than the list has room for.
class TextRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!index.data(Qt::DecorationRole).isValid())
            size.setHeight(option.fontMetrics.height());
        return size;
    }
};

} // namespace

ListView::ListView() {
    setItemDelegate(new TextRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setTextElideMode(Qt::ElideRight);
}

void ListView::reset() {
    QListView::reset();
    // Qt keeps the storage of its layout of every row laid out, some MiB
    // after a folder of 300,000 entries: a list far shorter than it was gets
    // a layout made afresh.
    const int rows = model() ? model()->rowCount() : 0;
    if (mostRows_ >= ListRowModel::kManyRows && rows < mostRows_ / 4) {
        freshLayout();
        mostRows_ = rows;
    }
    mostRows_ = std::max(mostRows_, rows);
}

void ListView::freshLayout() {
    // Changing the view mode is what makes Qt lay out anew from nothing; it
    // also sets drag and drop and scrolling to the mode's own, put back here.
    const bool drags = dragEnabled();
    const DragDropMode dragDrop = dragDropMode();
    const bool drops = viewport()->acceptDrops();
    const bool scrolls = hasAutoScroll();
    const QSize icons = iconSize();
    setViewMode(IconMode);
    setViewMode(ListMode);
    setDragDropMode(dragDrop);
    setDragEnabled(drags);
    viewport()->setAcceptDrops(drops);
    setAutoScroll(scrolls);
    setIconSize(icons);
}

int ListView::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void ListView::settle(int before) {
    int after = selectedRow();
    if (after < 0 && before >= 0 && before < model()->rowCount()) {
        selectionModel()->setCurrentIndex(model()->index(before, 0),
                                          QItemSelectionModel::ClearAndSelect);
        after = before;
    }
    if (after != before && after >= 0 && onUserSelect)
        onUserSelect();
}

void ListView::keyboardSearch(const QString& search) {
    // As the old list boxes: a typed character goes to the next entry that
    // begins with it, round from the end to the start. Qt's own search joins
    // the characters typed within a moment, which makes the same keys land
    // on different entries depending on the typing speed.
    const int rows = model()->rowCount();
    if (search.isEmpty() || rows == 0)
        return;
    const QString first = search.left(1);
    const int from = currentIndex().isValid() ? currentIndex().row() : -1;
    for (int step = 1; step <= rows; ++step) {
        const QModelIndex index = model()->index((from + step + rows) % rows, 0);
        if (index.data().toString().startsWith(first, Qt::CaseInsensitive)) {
            setCurrentIndex(index);
            return;
        }
    }
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Before anything is highlighted Qt takes every key to the first entry;
    // End still goes to the last.
    if (action == MoveEnd && !currentIndex().isValid() && model()->rowCount() > 0)
        return model()->index(model()->rowCount() - 1, 0);
    return QListView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // Ctrl with a click or the space bar would take the selection away.
    if (command & QItemSelectionModel::Deselect)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // A press beside the entries selects nothing and keeps what is selected.
    if (!index.isValid() && event && event->type() == QEvent::MouseButtonPress)
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ListView::mousePressEvent(QMouseEvent* e) {
    if (swallowOtherButtons(e))
        return;
    const int before = selectedRow();
    QListView::mousePressEvent(e);
    if (indexAt(e->position().toPoint()).isValid() && selectedRow() >= 0) {
        if (onUserSelect)
            onUserSelect();
        return;
    }
    settle(before);
}

void ListView::mouseMoveEvent(QMouseEvent* e) {
    // A drag with another button held moves nothing; hovering still counts.
    if (swallowOtherButtons(e))
        return;
    const int before = selectedRow();
    QListView::mouseMoveEvent(e);
    settle(before);
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
    if (swallowOtherButtons(e))
        return;
    const int before = selectedRow();
    QListView::mouseReleaseEvent(e);
    settle(before);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (swallowOtherButtons(e))
        return;
    // Qt turns a double-click away from the pressed entry into a press, which
    // reports itself.
    QListView::mouseDoubleClickEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && onOpen)
        onOpen(index.row());
}

void ListView::keyPressEvent(QKeyEvent* e) {
    if (openOnEnter && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid() && onOpen)
            onOpen(currentIndex().row());
        e->accept();
        return;
    }
    const int before = selectedRow();
    QListView::keyPressEvent(e);
    settle(before);
}

} // namespace lumiver
