// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <algorithm>

#include "platform/system/directory_reader.h"
#include "platform/system/directory_reading.h"
#include "platform/system/file_names.h"

namespace lumiver {

namespace {

// "*.j2l", the common pattern: a star, then no wildcard.
bool isSuffixPattern(const QByteArray& pattern) {
    return !pattern.isEmpty() && pattern[0] == '*' && pattern.indexOf('*', 1) < 0 &&
           pattern.indexOf('?') < 0;
}

// Whether the name ends in the suffix, ASCII case folded.
bool endsWithFolded(const char* name, qsizetype length, const char* suffix, qsizetype n) {
    if (length < n)
        return false;
    const char* tail = name + (length - n);
    for (qsizetype i = 0; i < n; ++i) {
        if (asciiLower(tail[i]) != asciiLower(suffix[i]))
            return false;
    }
    return true;
}

// Whether the name ends in what follows the star of a suffix pattern.
bool endsWithRestOf(const QByteArray& name, const QByteArray& pattern) {
    return endsWithFolded(name.constData(), name.size(), pattern.constData() + 1,
                          pattern.size() - 1);
}

} // namespace

PatternSet::PatternSet(const std::vector<QByteArray>& patterns) : patterns_(patterns) {
    for (const QByteArray& p : patterns)
        suffix_.push_back(isSuffixPattern(p));
}

bool PatternSet::matches(const QByteArray& name) const {
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        const QByteArray& p = patterns_[i];
        if (suffix_[i] ? endsWithRestOf(name, p) : matchesPattern(name, p))
            return true;
    }
    return false;
}

bool matchesPattern(const QByteArray& name, const QByteArray& pattern) {
    // The common pattern: the name matches when it ends in the rest,
    // compared from the end without backtracking.
    if (isSuffixPattern(pattern))
        return endsWithRestOf(name, pattern);
    // Iterative wildcard match with one backtrack point: linear for the
    // patterns met here.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<QByteArray> splitPatterns(const QString& pattern) {
    std::vector<QByteArray> out;
    for (const QString& part : pattern.split(';', Qt::SkipEmptyParts))
        out.push_back(encodeName(part.trimmed()));
    return out;
}

void sortCaseInsensitive(std::vector<QString>& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

namespace {

// What the SharedFolderReading scopes alive now keep; the interface
// thread's alone.
struct Sharing {
    SharedFolderReading* current = nullptr;
    std::vector<std::shared_ptr<FolderEntries>> readings;
    std::vector<QString> unanswered;
};

Sharing& sharing() {
    static Sharing s;
    return s;
}

} // namespace

SharedFolderReading::SharedFolderReading() : outer_(sharing().current) { sharing().current = this; }

SharedFolderReading::~SharedFolderReading() {
    Sharing& s = sharing();
    s.current = outer_;
    if (!outer_) {
        s.readings.clear();
        s.unanswered.clear();
    }
}

std::shared_ptr<FolderEntries> SharedFolderReading::find(const QString& directory) {
    const Sharing& s = sharing();
    if (!s.current)
        return nullptr;
    for (const std::shared_ptr<FolderEntries>& reading : s.readings) {
        if (reading->directory() == directory)
            return reading;
    }
    return nullptr;
}

void SharedFolderReading::keep(std::shared_ptr<FolderEntries> entries) {
    if (sharing().current)
        sharing().readings.push_back(std::move(entries));
}

void SharedFolderReading::markUnanswered(const QString& directory) {
    if (sharing().current)
        sharing().unanswered.push_back(directory);
}

bool SharedFolderReading::unanswered(const QString& directory) {
    const Sharing& s = sharing();
    return s.current &&
           std::find(s.unanswered.begin(), s.unanswered.end(), directory) != s.unanswered.end();
}

} // namespace lumiver
