// SPDX-License-Identifier: GPL-3.0-or-later
// What the twins' raw steps make alike on both systems.
#include "support/raw_files.h"

namespace lumiver::test {

std::vector<QByteArray> entriesOf(const QByteArray& folder) {
    // A set of strings is already in byte order, as QByteArray sorts.
    std::vector<QByteArray> out;
    for (const std::string& name : allEntries(folder))
        out.push_back(QByteArray::fromStdString(name));
    return out;
}

std::vector<std::pair<QByteArray, FileBytes>> folderContents(const QByteArray& folder) {
    std::vector<std::pair<QByteArray, FileBytes>> out;
    for (const QByteArray& name : entriesOf(folder))
        out.emplace_back(name, readBytes(folder + "/" + name));
    return out;
}

} // namespace lumiver::test
