#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace lumiver {

// Rows of a directory or file list. Names stay as decoded (lossless); the
// view shows a displayable copy. Kept flat and cheap so that folders with tens
// of thousands of entries fill quickly.
struct ListRow {
    QString name;
    int level = 0;     // indentation steps (directory lists)
    bool open = false; // open-folder icon (directory lists)
};

class ListModel : public QAbstractListModel {
public:
    explicit ListModel(QObject* parent, bool folderIcons);
    void setRows(std::vector<ListRow> rows);
    const std::vector<ListRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ListRow> rows_;
    bool folderIcons_;
    QIcon openIcon_, closedIcon_;
};

// Indents a row by its level.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kStep = 8;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list view both list controls use: single selection, uniform rows, and
// hooks for the events the toolkit raises.
class ListView : public QListView {
public:
    ListView();
    std::function<void()>
        onUserSelect;                // mouse press on an entry, or the keyboard moved the selection
    std::function<void(int)> onOpen; // double-click or Enter on an entry
    bool openOnEnter = false;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace lumiver
