// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumiver {

// Reads the system's font configuration, the largest single cost before the
// first window can paint text; from any thread, before Qt asks for a font.
// Where the program brings fonts of its own (Windows), it reads their files.
void loadFontConfiguration();

// Whether Qt's list of installed fonts may be made on a thread of its own
// while the interface thread starts: true where it comes from the font
// configuration, false where Qt asks the window system for it.
bool fontListOffThread();

// The fonts the program brings for the design's families the system may
// lack, as loadFontConfiguration() read them: on Windows the files in the
// "fonts" folder beside the program; none on Linux, where Debian's packages
// install them. Taken once, after loadFontConfiguration() has returned.
QList<QByteArray> takeBundledFonts();

// Every font file (.ttf, .otf) in the folder, read whole, in name order;
// a file that cannot be read is left out.
QList<QByteArray> readFontFiles(const QString& folder);

} // namespace lumiver
