// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/menu_command.h"

#include <QAction>
#include <QMenuBar>

#include "platform/toolkit/window.h"

namespace lumiver {

// Adds one action directly to the window's menu bar and turns its triggered signal into a dispatch
// of Click; the action also holds the caption.
MenuCommand::MenuCommand(Window& window, const QString& caption)
    : action_(window.menuBar()->addAction(caption)) {
    QObject::connect(action_, &QAction::triggered, this, [this] { dispatch(Click); });
}

QString MenuCommand::caption() const { return action_->text(); }

} // namespace lumiver
