// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/launch_messages.h"

#include "platform/system/file_names.h"
#include "platform/system/start_spans.h"

namespace lumiver::launcher {

// Builds the sentences shown to the user about starting programs and opening items, and tells mail
// and web addresses apart by their prefix. The phrase from programNeededFor is worded to fit the
// "no ... is set up" of nothingSetUp, and both message builders pass names through quotedName, so
// quoting and isolation stay in one place. Nothing is shown or started here; callers get plain
// strings.
QString quotedName(const QString& name) { return u'\'' + isolatedName(name) + u'\''; }

namespace {

// Compared in ASCII alone, never through the locale or Unicode's folding.
bool startsWithIgnoringCase(const QString& text, const char* prefix) {
    const QByteArray p(prefix);
    if (text.size() < p.size())
        return false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0x80 || asciiLower(char(u)) != asciiLower(p[i]))
            return false;
    }
    return true;
}

} // namespace

bool isMailAddress(const QString& item) { return startsWithIgnoringCase(item, "mailto:"); }

bool isWebAddress(const QString& item) {
    return startsWithIgnoringCase(item, "http://") || startsWithIgnoringCase(item, "https://");
}

QString programNeededFor(const QString& item, bool isFile, bool isMusic) {
    // isMusic counts only for files; an address without the mailto: prefix falls to the browser.
    if (!isFile)
        return isMailAddress(item) ? QStringLiteral("mail program") : QStringLiteral("web browser");
    return isMusic ? QStringLiteral("player for this music file")
                   : QStringLiteral("program for this type of file");
}

QString nothingSetUp(const QString& item, const QString& program, const QString& more) {
    return "Cannot open " + quotedName(item) + ": no " + program + " is set up on this desktop" +
           more + ".";
}

QString endedEarly(const QString& program, bool throughWine, const QString& how, qint64 afterMs,
                   const QString& advice, const QByteArray& firstWords) {
    const bool early = afterMs <= startSpans().earlyMs;
    // Whole seconds, rounded down: 1999 ms gives "1 second", 2000 ms "2 seconds".
    const qint64 seconds = afterMs / 1000;
    const QString when = early          ? QStringLiteral(" right after")
                         : seconds == 1 ? QStringLiteral(", 1 second after")
                                        : ", " + QString::number(seconds) + " seconds after";
    QString text = throughWine
                       ? "Wine ended with " + how + when + " starting " + quotedName(program) + "."
                       : quotedName(program) + " ended with " + how + when + " it started.";
    if (!advice.isEmpty())
        text += "\n\n" + advice;
    if (!firstWords.isEmpty())
        text += (early ? "\n\nThe last it wrote on its error output:\n"
                       : "\n\nThe last it wrote on its error output in its first seconds:\n") +
                decodeName(firstWords);
    return text;
}

} // namespace lumiver::launcher
