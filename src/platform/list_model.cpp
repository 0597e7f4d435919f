/*
 * Feeds a flat vector of rows to a Qt list view and turns mouse and key events into callbacks. The
 * model answers by role: text, folder icon, and the level under Qt::UserRole, which the delegate
 * reads back to shift the row. The view lets QListView handle an event first, so a callback finds
 * the selection already updated; Enter with openOnEnter set is the exception and does not reach
 * QListView.
 */
#include "platform/list_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "platform/fsname.h"

namespace lumiver {

ListModel::ListModel(QObject* parent, bool folderIcons)
    : QAbstractListModel(parent), folderIcons_(folderIcons) {
    if (folderIcons_) {
        // Fetched once here, so data() only hands out copies while painting; the style needs a
        // running QApplication.
        openIcon_ = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
        closedIcon_ = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    }
}

void ListModel::setRows(std::vector<ListRow> rows) {
    // The reset makes attached views drop their indexes, and with them the selection and current
    // entry.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ListRow& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        QString shown = displayName(row.name);
        // Line breaks and tabs become blanks in the shown copy only; the name in rows_ stays as it
        // was.
        shown.replace(QChar(u'\n'), QChar(u' ')).replace(QChar(u'\t'), QChar(u' '));
        return shown;
    }
    case Qt::DecorationRole:
        if (folderIcons_)
            return row.open ? openIcon_ : closedIcon_;
        return {};
    case Qt::UserRole:
        return row.level;
    default:
        return {};
    }
}

void IndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(option.rect.left() + index.data(Qt::UserRole).toInt() * kStep);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize IndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.rwidth() += index.data(Qt::UserRole).toInt() * kStep;
    return s;
}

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
    // A press on the entry already selected is reported too, unlike a key that moves nothing.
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
        // Enter is consumed even when there is no current entry to open.
        e->accept();
        return;
    }
    // Kept to tell a real move from a key without effect, such as Up on the first row.
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(e);
    if (currentIndex() != before && currentIndex().isValid() && onUserSelect)
        onUserSelect();
}

} // namespace lumiver
