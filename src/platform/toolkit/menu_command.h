// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include "platform/toolkit/handler.h"

class QAction;

namespace lumiver {

class Window;

// A top-level menu command of a window's menu bar, with no sub-items.
class MenuCommand : public QObject {
public:
    MenuCommand(Window& window, const QString& caption);
    QString caption() const;
    Handler Click;

private:
    QAction* action_;
};

} // namespace lumiver
