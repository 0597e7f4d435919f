// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace lumiver {

class Form1;

// A file length as the size labels show it: decimal kilobytes, exact, with the
// user's decimal separator and no trailing zeros, then " KB" (12345 bytes ->
// "12.345 KB", 5000 -> "5 KB").
QString sizeText(std::int64_t length);

// A selection in a file list: the name into the kind's name box, the size of
// that file in the source folder into its size label. A length that cannot be
// read (the file went away since the list was read) leaves the size empty.
void Level_Click(Form1& form);
void Music_Click(Form1& form);
void Tileset_Click(Form1& form);

void wireSelectionDetails(Form1& form);

} // namespace lumiver
