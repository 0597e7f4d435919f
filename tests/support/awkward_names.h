// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File names that a shell, an option parser or a lossy decoding would get
// wrong, each with a row name for test tables. Names are bytes and carry no
// extension: a test adds the one its kind wants.

#include <QByteArray>
#include <span>

namespace lumiver::test {

struct AwkwardName {
    const char* row;  // readable, fit for a test name
    QByteArray stem;  // the name without its extension
    bool utf8 = true; // whether the bytes are valid UTF-8
};

std::span<const AwkwardName> awkwardNames();

} // namespace lumiver::test
