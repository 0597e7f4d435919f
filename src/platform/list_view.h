#pragma once

#include <QListView>
#include <functional>

namespace lumiver {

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
