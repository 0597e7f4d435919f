#pragma once

#include <QString>

namespace lumiver {

// Opens a document with the program the desktop has registered for its type,
// as the shell's default action would. Nothing is returned; when the desktop
// has no program for the file, the system services tell the user.
void OpenDocument(const QString& path);

} // namespace lumiver
