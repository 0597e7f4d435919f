// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/font_configuration.h"

#include <QDir>
#include <string>
#include <utility>

#include "platform/system/win32.h"

namespace lumiver {

namespace {

struct Bundled {
    bool read = false;
    QList<QByteArray> fonts;
};

Bundled& bundled() {
    static Bundled b;
    return b;
}

// The folder of the program's own file, before QCoreApplication can say.
QString programFolder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0 || n >= path.size())
        return {};
    path.resize(n);
    const QString file = QDir::fromNativeSeparators(fromSystemPath(path));
    return file.left(file.lastIndexOf(u'/'));
}

} // namespace

// Windows has no font configuration to read: Qt's font database asks the
// system for its fonts itself. What takes the time here is reading the
// substitutes that come with the program (the design's Century Gothic and
// Tekton are not part of Windows; its Comic Sans MS, Arial and MS Sans Serif
// may be missing from a reduced one).
void loadFontConfiguration() {
    const QString folder = programFolder();
    if (!folder.isEmpty())
        bundled().fonts = readFontFiles(folder + QStringLiteral("/fonts"));
    bundled().read = true;
}

// Qt's Windows font database enumerates the fonts through GDI on the
// interface thread; made on another it crashes.
bool fontListOffThread() { return false; }

// Read now where no prefetch ran (a host of the toolkit's own, a test).
QList<QByteArray> takeBundledFonts() {
    if (!bundled().read)
        loadFontConfiguration();
    return std::exchange(bundled().fonts, {});
}

} // namespace lumiver
