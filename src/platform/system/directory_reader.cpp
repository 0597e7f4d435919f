// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <string>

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

namespace {

// The order of QString::compare(a, b, Qt::CaseInsensitive), ties broken by
// the code units, so that names differing only by case keep one order.
bool comparesBefore(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Appends the name's sort key: each code unit case folded as that comparison
// folds it (a pair of surrogates as the folded code point's pair). Compared
// unit by unit, the keys order names as the comparison does. False when the
// name holds a high surrogate with no low one after it (never from a
// decoded file name), where the two orders could part.
bool appendFoldedKey(const QString& name, std::u16string& keys) {
    const char16_t* u = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            keys.push_back(c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c);
        } else if (!QChar::isHighSurrogate(c)) {
            keys.push_back(char16_t(QChar::toCaseFolded(char32_t(c))));
        } else {
            if (i + 1 == n || !QChar::isLowSurrogate(u[i + 1]))
                return false;
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, u[i + 1]));
            if (QChar::highSurrogate(folded) != c)
                return false;
            keys.push_back(c);
            keys.push_back(QChar::lowSurrogate(folded));
            ++i;
        }
    }
    return true;
}

} // namespace

void sortCaseInsensitive(std::vector<QString>& names) {
    // The keys are folded once per name, into one buffer: folding inside
    // every comparison was most of the cost of a large folder. Each key's
    // first four units also stand in one number, which settles most
    // comparisons without a look at the buffer (a shorter key is padded with
    // zeros, which no name holds, and so still comes first).
    struct Keyed {
        std::uint64_t head;
        std::uint32_t offset, length, index;
    };
    std::u16string keys;
    std::vector<Keyed> order;
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t offset = keys.size();
        if (!appendFoldedKey(names[i], keys)) {
            std::sort(names.begin(), names.end(), comparesBefore);
            return;
        }
        const std::size_t length = keys.size() - offset;
        std::uint64_t head = 0;
        for (std::size_t k = 0; k < 4; ++k)
            head = head << 16 | (k < length ? keys[offset + k] : 0);
        order.push_back({head, std::uint32_t(offset), std::uint32_t(length), std::uint32_t(i)});
    }
    const char16_t* base = keys.data();
    std::sort(order.begin(), order.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::u16string_view x(base + a.offset, a.length), y(base + b.offset, b.length);
        const int c = x.compare(y);
        return c != 0 ? c < 0 : names[a.index] < names[b.index];
    });
    std::vector<QString> sorted;
    sorted.reserve(names.size());
    for (const Keyed& k : order)
        sorted.push_back(std::move(names[k.index]));
    names = std::move(sorted);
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
    Sharing& s = sharing();
    if (!s.current)
        return;
    for (std::shared_ptr<FolderEntries>& reading : s.readings) {
        if (reading->directory() == entries->directory()) {
            reading = std::move(entries);
            return;
        }
    }
    s.readings.push_back(std::move(entries));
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
