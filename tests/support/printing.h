// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How values show in a failed expectation: strings and bytes readably, and a
// row of a case table (TEST_P) as its name, which also names its case
// (RowName). A test file makes the row printer seen beside its rows with
// `using test::PrintTo;` in the rows' namespace.

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Bytes outside printable ASCII as \xNN.
void PrintTo(const QByteArray& bytes, std::ostream* os);
QT_END_NAMESPACE

namespace lumiver::test {

template <typename Row>
concept NamedRow = requires(const Row& row) {
    std::string_view(row.name);
};

template <NamedRow Row> void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The name of a case of a table, for INSTANTIATE_TEST_SUITE_P.
struct RowName {
    template <NamedRow Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

} // namespace lumiver::test
