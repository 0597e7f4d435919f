// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The sentences the launcher's twins say alike about what they start.
namespace lumiver::launcher {

// 'name', as the messages set names apart; isolated, so that no name can
// reorder the sentence around it.
QString quotedName(const QString& name);

bool isMailAddress(const QString& item);
bool isWebAddress(const QString& item);

// The kind of program the desktop needs for an item, as the user would name
// it: a mail program or a web browser for an address, a player for a music
// file, else a program for this type of file.
QString programNeededFor(const QString& item, bool isFile, bool isMusic);

// "Cannot open 'item': no <program> is set up on this desktop." with `more`
// (" (...)" or empty) before the full stop.
QString nothingSetUp(const QString& item, const QString& program, const QString& more = {});

// A started program, or wine, that gave up in its first minute: `how` it
// ended ("exit status 3"), `afterMs` after its start; with the last of what
// it wrote on its error output when there is any. `advice` (what to do about
// a known failure of wine's) follows the first sentence.
QString endedEarly(const QString& program, bool throughWine, const QString& how, qint64 afterMs,
                   const QString& advice, const QByteArray& firstWords);

} // namespace lumiver::launcher
