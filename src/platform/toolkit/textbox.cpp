// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/textbox.h"

#include <QLineEdit>

#include "platform/system/file_names.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/undo.h"

namespace lumiver {

TextBox::TextBox(Container& parent) : Control(parent, new QLineEdit) {
    edit()->setFocusPolicy(Qt::StrongFocus);
    edit()->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(edit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        text_ = t;
        identity_ = {};
    });
}

QLineEdit* TextBox::edit() const { return static_cast<QLineEdit*>(widget()); }

void TextBox::setText(const QString& text) {
    // Hover feedback writes the information line on every mouse move, mostly
    // with the text it holds already; the box shows that text (or what the
    // user typed, which is then the text).
    if (text == text_)
        return;
    if (undo::wanted(this))
        undo::keep(this, [this, before = text_] { setText(before); });
    text_ = text;
    identity_ = {};
    // A name box shows the name's one-to-one copy: a newline, a tab or a
    // direction control in a name shows as an escape, never as what it does.
    const QString shown = displayName(text);
    if (edit()->text() != shown) {
        edit()->setText(shown);
        edit()->setCursorPosition(0);
    }
}

void TextBox::setLocked(bool locked) { edit()->setReadOnly(locked); }

void TextBox::setAlignment(Alignment alignment) {
    edit()->setAlignment(alignment == Alignment::Left     ? Qt::AlignLeft | Qt::AlignVCenter
                         : alignment == Alignment::Center ? Qt::AlignHCenter | Qt::AlignVCenter
                                                          : Qt::AlignRight | Qt::AlignVCenter);
}

void TextBox::setColors(const QColor& back, const QColor& fore) {
    setPaletteColors(edit(), {{QPalette::Base, back}, {QPalette::Text, fore}});
}

} // namespace lumiver
