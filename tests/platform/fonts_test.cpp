// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/toolkit/label.h"
#include "platform/toolkit/window.h"
#include "support/fixtures.h"

namespace lumiver {
namespace {

// The families the window asks for and the free faces that Debian's font
// packages (the package's dependencies) put in their place.
struct Substitution {
    const char* requested;
    const char* face;
    const char* package;
    bool hasStyles; // whether the face has bold and italic cuts of its own
};

const Substitution kSubstitutions[] = {
    {"Comic Sans MS", "Comic Neue", "fonts-comic-neue", true},
    {"Century Gothic", "URW Gothic", "fonts-urw-base35", true},
    {"Arial", "Liberation Sans", "fonts-liberation2", true},
    {"MS Sans Serif", "Liberation Sans", "fonts-liberation2", true},
    {"Tekton", "Humor Sans", "fonts-humor-sans", false},
};

// Qt names a family that several foundries provide "Family [Foundry]".
QString withoutFoundry(const QString& family) {
    return QString(family).remove(QRegularExpression(R"( \[[^\]]*\]$)"));
}

TEST(FontsTest, FreeFacesAreInstalled) {
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        families << withoutFoundry(f);
    for (const Substitution& s : kSubstitutions) {
        SCOPED_TRACE(s.package);
        EXPECT_TRUE(families.contains(s.face)) << s.face;
    }
}

// Through the toolkit's own font setting, in every style the layout uses:
// the design's own family where it is installed (Windows has Arial and
// Comic Sans MS), else its free face.
TEST(FontsTest, RequestedFamiliesResolveToThemselvesOrTheFreeFaces) {
    QStringList installed;
    for (const QString& f : QFontDatabase::families())
        installed << withoutFoundry(f);
    Window window;
    Label label{window};
    for (const Substitution& s : kSubstitutions) {
        const bool own = installed.contains(s.requested, Qt::CaseInsensitive);
        const QString expected = own ? QString(s.requested) : QString(s.face);
        for (bool bold : {false, true}) {
            for (bool italic : {false, true}) {
                SCOPED_TRACE(QString("%1 bold %2 italic %3")
                                 .arg(s.requested)
                                 .arg(bold)
                                 .arg(italic)
                                 .toStdString());
                label.setFont(FontSpec{s.requested, 8.25, bold, italic});
                const QFontInfo info(label.widget()->font());
                EXPECT_EQ(withoutFoundry(info.family()).compare(expected, Qt::CaseInsensitive), 0)
                    << qPrintable(info.family());
                EXPECT_EQ(info.pixelSize(), 11);
                if (s.hasStyles || own) {
                    EXPECT_EQ(info.bold(), bold);
                    EXPECT_EQ(info.italic(), italic);
                }
            }
        }
    }
}

} // namespace
} // namespace lumiver
