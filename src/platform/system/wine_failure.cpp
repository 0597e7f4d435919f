// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/wine_failure.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

#include <sys/wait.h>

#include "platform/system/file_names.h"

namespace lumiver::launcher {

namespace {

// STATUS_DLL_NOT_FOUND (0xC0000135), as an exit status: what wine ends with
// when it cannot load kernel32.dll.
constexpr int kDllNotFound = 0x35;

QString quoted(const QString& name) { return u'\'' + isolatedName(name) + u'\''; }

// A path as wine prints it, the way the user finds the file: drive Z: is the
// root of the Linux file system; other drives are shown as wine names them.
QString linuxPathOf(QString windowsPath) {
    if (windowsPath.size() >= 3 && windowsPath[0].toLower() == u'z' && windowsPath[1] == u':' &&
        windowsPath[2] == u'\\')
        return windowsPath.mid(2).replace(u'\\', u'/');
    return windowsPath;
}

// The wine server's complaint about a registry file: "system.reg:12: what 'line'".
struct RegistryComplaint {
    QString file;
    QString line;
    QString what;
};

std::optional<RegistryComplaint> registryComplaint(const QString& output) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\S(?:.*\S)?\.reg):(\d+): ([^'\n]*[^'\s])(?: '.*)?$)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pattern.match(output);
    if (!m.hasMatch())
        return std::nullopt;
    return RegistryComplaint{m.captured(1), m.captured(2), m.captured(3)};
}

// The file wine could not read as a program; empty when it said nothing of one.
QString badExecutable(const QString& output) {
    // "wine: Bad EXE format for Z:\games\jazz2\Jazz2.exe." (newer), or
    // "wine: could not load L"Z:\\games\\jazz2\\Jazz2.exe": Bad EXE format for" (older).
    static const QRegularExpression newer(QStringLiteral(R"(Bad EXE format for ([^\n]*\S))"));
    static const QRegularExpression older(
        QStringLiteral(R"re(could not load L"([^"\n]+)": Bad EXE format)re"));
    QRegularExpressionMatch m = older.match(output);
    if (m.hasMatch())
        return linuxPathOf(m.captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
    m = newer.match(output);
    if (!m.hasMatch())
        return {};
    QString file = m.captured(1);
    if (file.endsWith(u'.'))
        file.chop(1);
    return linuxPathOf(file);
}

} // namespace

QString wineFailureAdvice(int waitStatus, const QByteArray& errorOutput, const QByteArray& prefix) {
    const QString output = decodeName(errorOutput);
    const QString where = quoted(decodeName(prefix));
    if (output.contains(QStringLiteral("could not load kernel32.dll")) ||
        (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == kDllNotFound))
        return "Wine could not load kernel32.dll: the Wine prefix " + where +
               " has no 32-bit support, which the game needs. Make the prefix again with it: "
               "install the Debian package 'wine32:i386' (after 'dpkg --add-architecture i386'), "
               "move the folder " +
               where +
               " aside and start the program again; Wine then makes a new prefix, into which a "
               "game kept in the old one's drive_c can be copied back.";
    if (const std::optional<RegistryComplaint> c = registryComplaint(output)) {
        const QString file =
            c->file.startsWith(u'/') ? c->file : decodeName(prefix) + u'/' + c->file;
        return "Wine could not read its registry file " + quoted(file) + " (line " + c->line +
               ": " + c->what + "). Put back a saved copy of that file, or make the Wine prefix " +
               where + " again.";
    }
    const QString program = badExecutable(output);
    if (!program.isEmpty())
        return "Wine could not read " + quoted(program) +
               " as a program. When Wine has just renewed the prefix " + where +
               ", its registry is damaged: put back saved copies of its .reg files, or make the "
               "prefix again.";
    return {};
}

} // namespace lumiver::launcher
