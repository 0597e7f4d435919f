// SPDX-License-Identifier: GPL-3.0-or-later
// The one folder kept between runs, on both systems: a name kept is read
// back exactly, as are names QSettings escapes or quotes. On Linux in a
// settings folder of each case's own; on Windows in the user's registry,
// which the cases that keep a folder take in turn. (Linux's settings file
// itself, byte for byte, and names no Windows path holds have
// last_folder_test.)

#include "platform/system/file_names.h"
#include "platform/system/last_folder.h"

#include <QByteArray>
#include <QSettings>
#include <gtest/gtest.h>
#include <optional>

#include "support/fixtures.h"
#include "support/printing.h"

namespace lumiver {
namespace {

constexpr const char* kKey = "lastSourceFolder";

class KeptFolderStore : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        forget();
#else
        ASSERT_TRUE(config_.isValid());
        saved_ = qgetenv("XDG_CONFIG_HOME");
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
#endif
    }
    void TearDown() override {
#ifdef _WIN32
        forget();
#else
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
#endif
    }

    // Where an earlier Lumiver kept its folder through QSettings.
    static QSettings* earlier() {
        static std::optional<QSettings> s;
#ifdef _WIN32
        s.emplace(QSettings::NativeFormat, QSettings::UserScope, "lumiver", "lumiver");
#else
        s.emplace(qEnvironmentVariable("XDG_CONFIG_HOME") + "/lumiver/lumiver.conf",
                  QSettings::IniFormat);
#endif
        return &*s;
    }

private:
#ifdef _WIN32
    static void forget() {
        earlier()->remove(kKey);
        earlier()->sync();
    }
#else
    test::TempDir config_;
    QByteArray saved_;
    bool hadConfig_ = false;
#endif
};

struct NameCase {
    const char* name;
    QByteArray bytes;
};
using test::PrintTo;

// Folder names, written with "/" and in the program's own form on each
// system, that both systems' paths can hold.
const NameCase kNames[] = {
    {"Plain", "/games/Jazz2"},
    {"Blanks", "/games/Jazz Jackrabbit 2 "},
    {"SeparatorsThatNeedQuotes", "/games/a;b,c=d"},
    {"Utf8", "/games/caf\xc3\xa9 \xe2\x80\xae"},
    {"BeyondTheBasicPlane", "/games/\xf0\x9f\x90\x87 \xce\x9b\xce\xac\xce\xb2\xce\xb1"},
    {"PercentAndAt", "/games/@ByteArray(100%)"},
#ifdef _WIN32
    // A UTF-16 name with a surrogate that is not paired: three bytes of its
    // own, as the program encodes it.
    {"UnpairedSurrogate", "/games/a\xed\xa0\x80z"},
#endif
};

class KeptName : public KeptFolderStore, public ::testing::WithParamInterface<NameCase> {
protected:
    static QByteArray folder() {
        const QByteArray& bytes = GetParam().bytes;
#ifdef _WIN32
        return "c:" + encodeName(test::platformPath(decodeName(bytes)));
#else
        return bytes;
#endif
    }
};

TEST_P(KeptName, IsReadBackExactly) {
    keepFolder(decodeName(folder()));
    EXPECT_EQ(keptFolder(), folder());
    EXPECT_EQ(earlier()->value(kKey).toByteArray(), folder()) << "not as QSettings reads it";
}

TEST_P(KeptName, KeptByAnEarlierLumiverIsReadBackExactly) {
    earlier()->setValue(kKey, folder());
    earlier()->sync();
    EXPECT_EQ(keptFolder(), folder());
}

INSTANTIATE_TEST_SUITE_P(Names, KeptName, ::testing::ValuesIn(kNames), test::RowName());

} // namespace
} // namespace lumiver
