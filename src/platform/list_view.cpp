/*
 * Keeps a single-selection list from losing its selection through user input and reports
 * selections and openings through callbacks. The mouse handlers drop events of other buttons
 * first. The press, move, release and key handlers then note the selected row, let QListView act,
 * and pass the noted row to a shared step that restores a lost selection or reports a changed one.
 * That step reads the selection model, so a model must be set before input arrives.
 */
#include "platform/list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lumiver {

namespace {

// Move events carry no button of their own, so the held buttons decide: none or left alone passes,
// left with right does not. For a press or release only the button that changed counts.
bool primaryOnly(const QMouseEvent* e) {
    return e->button() == Qt::LeftButton ||
           (e->button() == Qt::NoButton && !(e->buttons() & ~Qt::MouseButtons(Qt::LeftButton)));
}

} // namespace

ListView::ListView() {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setTextElideMode(Qt::ElideRight);
}

// Returns -1 when nothing is selected; with single selection the first index is the only one.
int ListView::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

// With row 3 selected before and none after, row 3 is selected again and nothing is reported; a
// change from 3 to 5 is reported. If the list has shrunk to 3 rows or fewer meanwhile, row 3 no
// longer exists and the selection stays empty.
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
    if (!primaryOnly(e)) {
        e->accept();
        return;
    }
    const int before = selectedRow();
    QListView::mousePressEvent(e);
    // A press on an entry is reported even when that row was selected already, which settle()
    // would pass over as no change.
    if (indexAt(e->position().toPoint()).isValid() && selectedRow() >= 0) {
        if (onUserSelect)
            onUserSelect();
        return;
    }
    settle(before);
}

void ListView::mouseMoveEvent(QMouseEvent* e) {
    // A drag with another button held moves nothing; hovering still counts.
    if (!primaryOnly(e)) {
        e->accept();
        return;
    }
    // Dragging with the left button can move the selection, so a move is compared like a key
    // press.
    const int before = selectedRow();
    QListView::mouseMoveEvent(e);
    settle(before);
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
    if (!primaryOnly(e)) {
        e->accept();
        return;
    }
    const int before = selectedRow();
    QListView::mouseReleaseEvent(e);
    settle(before);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!primaryOnly(e)) {
        e->accept();
        return;
    }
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
        // Consumed even with no current entry, so Enter does not reach QListView while openOnEnter
        // is set.
        e->accept();
        return;
    }
    const int before = selectedRow();
    QListView::keyPressEvent(e);
    settle(before);
}

} // namespace lumiver
