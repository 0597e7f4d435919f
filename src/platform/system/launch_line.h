// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace lumiver {

// A "start ..." command line as the handlers form it: "start " + item, then,
// when there is a rest, a blank and the rest. The line keeps where its item
// ends, so reading it back never guesses at blanks: a folder with blanks, a
// level name with blanks and a file planted beside the folder all come back
// exactly as they were joined.
class StartLine {
public:
    // "start " + item: a program or an address with nothing handed to it.
    static StartLine of(const QString& item);
    // "start " + item + " " + rest: rest, even empty, is what the item gets.
    static StartLine of(const QString& item, const QString& rest);

    // The whole line, as the old start command would have seen it.
    const QString& text() const { return text_; }

    struct Parts {
        QString item;
        QString rest; // empty: the item gets no argument
        bool operator==(const Parts&) const = default;
    };
    // The item and rest the line was built from; nothing when the line is no
    // start command or names no item.
    std::optional<Parts> parts() const;

private:
    StartLine(QString text, qsizetype itemLength)
        : text_(std::move(text)), itemLength_(itemLength) {}
    QString text_;
    qsizetype itemLength_;
};

} // namespace lumiver
