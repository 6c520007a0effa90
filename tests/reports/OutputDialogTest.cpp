#include "reports/TRvOutputDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using reports::TReportDest;
using reports::TRvOutputDialog;

template <class T> T* Child(const QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(OutputDialog, PreviewIsPreselectedAndThePrinterNeedsAPrinter) {
    const struct {
        QStringList printers;
        bool printerEnabled;
    } cases[] = {{{}, false}, {{QStringLiteral("Office"), QStringLiteral("Hall")}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printers.join(u',').toStdString());
        TRvOutputDialog dialog(c.printers, QStringLiteral("Units"), reports::PageSetup{});
        EXPECT_EQ(dialog.Destination(), TReportDest::rdPreview);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "PreviewButton")->isChecked());
        EXPECT_EQ(Child<QRadioButton>(dialog, "PrinterButton")->isEnabled(), c.printerEnabled);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "FileButton")->isEnabled());

        dialog.SetDestination(TReportDest::rdPrinter);
        EXPECT_EQ(dialog.Destination(),
                  c.printerEnabled ? TReportDest::rdPrinter : TReportDest::rdPreview);
        // The printer's settings are there to change only while the printer is chosen.
        EXPECT_EQ(Child<QSpinBox>(dialog, "CopiesBox")->isEnabled(), c.printerEnabled);
        EXPECT_FALSE(Child<QLineEdit>(dialog, "FileNameEdit")->isEnabled());
    }
}

TEST(OutputDialog, TheFileNeedsAName) {
    TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
    QTest::mouseClick(Child<QRadioButton>(dialog, "FileButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.Destination(), TReportDest::rdFile);
    auto* ok = Child<QPushButton>(dialog, "OkButton");
    auto* name = Child<QLineEdit>(dialog, "FileNameEdit");
    EXPECT_TRUE(name->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    name->setText(QStringLiteral("  "));
    EXPECT_FALSE(ok->isEnabled());
    name->setText(QStringLiteral("/tmp/report.pdf"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/report.pdf"));
}

TEST(OutputDialog, GivesThePrintOptionsAsChosen) {
    TRvOutputDialog dialog({QStringLiteral("Office")}, QStringLiteral("Units"),
                           reports::PageSetup{});
    dialog.SetDestination(TReportDest::rdPrinter);
    EXPECT_EQ(dialog.Options().copies, 1);
    EXPECT_TRUE(dialog.Options().collate);
    EXPECT_EQ(dialog.Options().fromPage, 0); // every page

    Child<QSpinBox>(dialog, "CopiesBox")->setValue(3);
    Child<QCheckBox>(dialog, "CollateBox")->setChecked(false);
    QTest::mouseClick(Child<QRadioButton>(dialog, "RangeButton"), Qt::LeftButton);
    Child<QSpinBox>(dialog, "FromPageBox")->setValue(4);
    Child<QSpinBox>(dialog, "ToPageBox")->setValue(2); // a range that ends before it starts
    const reports::PrintOptions options = dialog.Options();
    EXPECT_EQ(options.copies, 3);
    EXPECT_FALSE(options.collate);
    EXPECT_EQ(options.fromPage, 4);
    EXPECT_EQ(options.toPage, 4);
}

} // namespace
