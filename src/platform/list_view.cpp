#include "platform/list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lumiver {

ListView::ListView() {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setTextElideMode(Qt::ElideRight);
}

void ListView::mousePressEvent(QMouseEvent* e) {
    QListView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid() && onUserSelect)
        onUserSelect();
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
    QListView::mouseDoubleClickEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid() && onOpen)
        onOpen(index.row());
}

void ListView::keyPressEvent(QKeyEvent* e) {
    if (openOnEnter && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid() && onOpen)
            onOpen(currentIndex().row());
        e->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(e);
    if (currentIndex() != before && currentIndex().isValid() && onUserSelect)
        onUserSelect();
}

} // namespace lumiver
