#pragma once

#include <QString>

namespace lumiver {

// Opens a document with the program the desktop has registered for its type,
// as the shell's default action would. Nothing is reported, whatever happens:
// a file that cannot be opened is simply not opened.
void OpenDocument(const QString& path);

} // namespace lumiver
