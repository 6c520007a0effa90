// Qt's own dialogs speak Persian once the application is initialised, while the application
// keeps its left-to-right reading order. (The boxes keep their "OK": the window layer's box tests
// run with the catalogue loaded.)
#include "vcl/Translations.h"

#include "vcl/TApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Translations : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(vcl::Translations::CatalogueFile()))
            GTEST_SKIP() << "Qt's Persian catalogue is not installed (qt6-translations-l10n)";
        application.Initialize();
    }
    vcl::TApplication application;
};

QStringList ButtonTexts(const QWidget& dialog) {
    QStringList texts;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty())
            texts << button->text().remove(u'&');
    return texts;
}

TEST_F(Translations, QtsOwnDialogsSpeakPersian) {
    QPrinter printer;
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* english; // a button text that the catalogue replaces
    } dialogs[] = {
        {"print", [&printer] { return std::make_unique<QPrintDialog>(&printer); }, "Print"},
        {"page setup", [&printer] { return std::make_unique<QPageSetupDialog>(&printer); },
         "Cancel"},
        {"file",
         [] {
             auto dialog = std::make_unique<QFileDialog>();
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             dialog->setAcceptMode(QFileDialog::AcceptSave);
             return dialog;
         },
         "Save"},
    };
    const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    for (const auto& d : dialogs) {
        const std::unique_ptr<QDialog> dialog = d.make();
        const QStringList texts = ButtonTexts(*dialog);
        const std::string shown = texts.join(" | ").toStdString();
        EXPECT_FALSE(texts.contains(d.english)) << d.name << ": " << shown;
        EXPECT_TRUE(texts.filter(persian).size() > 0) << d.name << ": " << shown;
    }
}

TEST_F(Translations, TheApplicationStaysLeftToRightAndTheCatalogueIsLoadedOnce) {
    // The catalogue itself asks for right to left; the windows set their own order instead.
    EXPECT_EQ(QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), "RTL");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    vcl::TApplication again;
    again.Initialize();
    EXPECT_EQ(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace
