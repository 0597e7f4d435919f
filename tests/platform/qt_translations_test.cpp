// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts follow the user's language, from Qt's catalogues; Lumiver's
// own texts and its window's left-to-right places stay as they are.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "platform/toolkit/long_work.h"
#include "platform/toolkit/qt_translations.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/progress_dialog.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

struct LanguageCase {
    const char* name;
    const char* locale; // as LANG names it
    QString cancel;     // the progress dialog's Cancel
    QString ok;         // a message box's OK
};

using test::PrintTo;

class QtTranslations : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            << "Qt's catalogues are missing (Debian package qt6-translations-l10n)";
        before_ = QLocale();
        // What a start under LANG=<locale> gives the program.
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
        installQtTranslations();
    }
    void TearDown() override {
        QLocale::setDefault(before_);
        installQtTranslations();
    }

    QLocale before_;
};

TEST_P(QtTranslations, StandardButtonsSpeakTheLanguageAndLumiversTextsStay) {
    const LanguageCase& c = GetParam();

    // The progress dialog of work that runs for a while.
    QString cancel;
    auto gate = std::make_shared<test::Gate>();
    test::whenProgressShows([&](QProgressDialog& dialog) {
        if (QPushButton* button = test::cancelButton(dialog))
            cancel = button->text();
        gate->open();
    });
    runLongWork({"Copying 'castle1.j2l'", LongWork::Unit::Bytes, "/"},
                [gate](Progress&) { gate->pass(); });
    EXPECT_EQ(cancel, c.cancel);

    // A message of the window's own, as a click brings it.
    Form1& form = test::showForm1();
    ASSERT_TRUE(form.MusicName.text().isEmpty());
    QString text, ok;
    test::answerNextMessageBox(&text, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (QAbstractButton* button = box->button(QMessageBox::Ok))
                ok = button->text();
    });
    test::clickOn(form.Label2);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(text, "Select A Music File First");

    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form.topLevel()->layoutDirection(), Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Languages, QtTranslations,
                         ::testing::Values(LanguageCase{"German", "de_DE", "Abbrechen", "OK"},
                                           LanguageCase{"Spanish", "es_ES", "Cancelar", "Aceptar"},
                                           LanguageCase{"English", "en_US", "Cancel", "OK"},
                                           // Written right to left; the window keeps its places.
                                           LanguageCase{
                                               "Hebrew", "he_IL",
                                               QString::fromUtf8("\u05D1\u05D9\u05D8\u05D5\u05DC"),
                                               QString::fromUtf8("\u05D0\u05D9\u05E9\u05D5\u05E8")},
                                           // Qt has no catalogue for it: its texts stay English.
                                           LanguageCase{"Swahili", "sw_TZ", "Cancel", "OK"}),
                         test::RowName());

} // namespace
} // namespace lumiver
