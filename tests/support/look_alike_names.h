// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace lumiver::test {

// A file name that looks like another when shown plainly (hidden, turning
// or blank characters, bytes that are not UTF-8, escapes written out), with
// the text the program shows for it.
struct LookAlikeName {
    const char* name; // the case's name
    QByteArray bytes; // the name on disk
    QString shown;
};

// Every such name; no two show alike.
const std::vector<LookAlikeName>& lookAlikeNames();

// Those that can stand together in one folder as level files.
const std::vector<LookAlikeName>& lookAlikeLevelFiles();

// The one called `name`.
const LookAlikeName& lookAlikeName(const char* name);

} // namespace lumiver::test
