/*
 * Tests how print options become a list of sheets, and how that list becomes a PDF. Sequence turns
 * a page count and options into zero-based page indexes, with kBlankPage where a side stays empty,
 * and a table of cases checks it alone. The last test hands such lists to WriteSheets and reads
 * the sheets back.
 */
#include "reports/PrintLoop.h"

#include "reports/PdfOutput.h"
#include "reports/PdfProbe.h"
#include "support/TempFolder.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

using reports::PrintLoop;
using reports::PrintOptions;

constexpr int B = PrintLoop::kBlankPage;

// The options stand in the order copies, collate, duplex, first page, last page. Pages there count
// from 1 but in sequence from 0, so pages 2 to 4 give {1, 2, 3}.
struct Case {
    const char* name;
    int pages;
    PrintOptions options;
    std::vector<int> sequence;
};

class PrintSequence : public ::testing::TestWithParam<Case> {};

TEST_P(PrintSequence, AppliesRangeCopiesCollationAndDuplex) {
    EXPECT_EQ(PrintLoop::Sequence(GetParam().pages, GetParam().options), GetParam().sequence);
}

// A last page of 0 means up to the end, and one past the end is cut to it. In DuplexOddCopies the
// blank is the back of the second sheet, so that the next copy starts on a front. GoogleTest needs
// the names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Options, PrintSequence,
    ::testing::Values(
        Case{"Plain", 3, {}, {0, 1, 2}},
        Case{"Collated", 2, {2, true, QPrinter::DuplexNone, 0, 0}, {0, 1, 0, 1}},
        Case{"Uncollated", 2, {2, false, QPrinter::DuplexNone, 0, 0}, {0, 0, 1, 1}},
        Case{"Range", 5, {1, true, QPrinter::DuplexNone, 2, 4}, {1, 2, 3}},
        Case{"RangeClampedToTheDocument", 3, {1, true, QPrinter::DuplexNone, 2, 9}, {1, 2}},
        Case{"RangeFromOnly", 3, {1, true, QPrinter::DuplexNone, 3, 0}, {2}},
        // Each collated copy printed on both sides starts on a fresh sheet.
        Case{
            "DuplexOddCopies", 3, {2, true, QPrinter::DuplexLongSide, 0, 0}, {0, 1, 2, B, 0, 1, 2}},
        Case{"DuplexEvenCopies", 2, {2, true, QPrinter::DuplexLongSide, 0, 0}, {0, 1, 0, 1}},
        Case{"DuplexUncollated", 1, {2, false, QPrinter::DuplexShortSide, 0, 0}, {0, 0}},
        Case{"NoCopiesMeansOne", 1, {0, true, QPrinter::DuplexNone, 0, 0}, {0}},
        Case{"NoPages", 0, {3, true, QPrinter::DuplexNone, 0, 0}, {}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// One text per page, each naming its page.
reports::ReportDocument Pages(int count) {
    reports::ReportDocument document;
    document.title = QStringLiteral("Test");
    document.pageSize = QSizeF(100.0, 100.0);
    document.fonts.append(reports::FontSpec{{QStringLiteral("DejaVu Sans")}, 12.0});
    for (int page = 1; page <= count; ++page) {
        reports::DrawOp op;
        op.rect = QRectF(10, 10, 80, 10);
        op.text = QStringLiteral("Sheet%1").arg(page);
        document.pages.push_back({op});
    }
    return document;
}

TEST(PrintLoop, TheJobsSheetsAreWrittenInTheirSequenceWithBlanks) {
    testsupport::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("job.pdf"));
    const struct {
        PrintOptions options;
        QStringList sheets;
    } cases[] = {
        {{2, false, QPrinter::DuplexNone, 2, 3}, {"Sheet2", "Sheet2", "Sheet3", "Sheet3"}},
        {{2, true, QPrinter::DuplexLongSide, 2, 2}, {"Sheet2", "", "Sheet2"}},
    };
    for (const auto& c : cases) {
        // The duplex case gives {1, B, 1}: page 2, an empty back, page 2 again. Both cases write
        // to the same path, so the second also needs the first file to be replaced.
        ASSERT_TRUE(
            reports::PdfOutput::WriteSheets(Pages(3), PrintLoop::Sequence(3, c.options), pdf));
        ASSERT_EQ(reportstest::PdfProbe::Pages(pdf), c.sheets.size());
        QStringList sheets;
        for (int page = 1; page <= c.sheets.size(); ++page) {
            // Trimming removes the form feed after the page, so a blank sheet equals an empty
            // string; the page count above has already shown that the sheet exists.
            sheets << reportstest::PdfProbe::Text(pdf, page).trimmed();
        }
        EXPECT_EQ(sheets, c.sheets);
    }
}

} // namespace
