// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "smoke_window.h"

namespace lumiver {
namespace {

// Wine hides QT_* variables from Windows programs unless the emulator passes
// them on under WINE-prefixed names; the test's properties set both.
TEST(SmokeWindow, QtVariablesOfTheTestReachTheProgram) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_EQ(qgetenv("QT_FONT_DPI"), QByteArray("96"));
}

TEST(SmokeWindow, AClickOnTheButtonRewritesTheLabel) {
    SmokeWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.button(), Qt::LeftButton);
    EXPECT_EQ(window.label()->text(), QStringLiteral("Clicked"));
}

// mingw's POSIX-thread runtime: a std::jthread hands its result back to the
// event loop, as the program's workers do.
TEST(SmokeThreads, AWorkerReportsBackThroughTheEventLoop) {
    QLabel receiver;
    std::jthread worker([&receiver] {
        QMetaObject::invokeMethod(
            &receiver, [&receiver] { receiver.setText(QStringLiteral("done")); },
            Qt::QueuedConnection);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.text() == QStringLiteral("done"); }, 10000));
}

struct NameCase {
    const char* label;
    const char* name; // UTF-8
};

// Named by its label in ctest's list, not by its bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class SmokeNames : public ::testing::TestWithParam<NameCase> {};

// A name is written through Qt and read back through the C++ library's wide
// paths, and the other way round: both must see the same UTF-16 name.
TEST_P(SmokeNames, AFileKeepsItsNameBothWays) {
    const QString name = QString::fromUtf8(GetParam().name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QFile viaQt(dir.filePath(name));
    ASSERT_TRUE(viaQt.open(QIODevice::WriteOnly));
    viaQt.close();
    bool seen = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdWString()))
        seen = seen || entry.path().filename().wstring() == name.toStdWString();
    EXPECT_TRUE(seen);

    const QString copy = QStringLiteral("copy of ") + name;
    std::ofstream(std::filesystem::path(dir.filePath(copy).toStdWString())) << "x";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).contains(copy));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SmokeNames,
    ::testing::Values(NameCase{"blank", "level one.j2l"}, NameCase{"ampersand", "a&b.j2l"},
                      NameCase{"caret", "a^b.j2l"}, NameCase{"percent", "100%.j2l"},
                      NameCase{"apostrophe", "Jazz's.j2l"},
                      NameCase{"accented", "\xc3\x89t\xc3\xa9.j2l"},
                      NameCase{"cyrillic",
                               "\xd1\x83\xd1\x80\xd0\xbe\xd0\xb2\xd0\xb5\xd0\xbd\xd1\x8c.j2l"},
                      NameCase{"cjk", "\xe6\x97\xa5\xe6\x9c\xac.j2l"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace lumiver

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
