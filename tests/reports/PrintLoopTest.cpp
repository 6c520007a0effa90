/*
 * Checks how print options become the order of sheets in a job. PrintLoop::Sequence turns a page
 * count and the options into a list of page indices with markers for blank sides, and a table of
 * cases compares that list with the expected one. A second test passes such sequences to
 * PdfOutput::WriteSheets and reads the PDF back, so that the order and the blanks are seen in the
 * written pages too.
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

// A short name for the blank-side marker, to keep the expected sequences below readable.
constexpr int B = PrintLoop::kBlankPage;

using Set = PrintOptions::PageSet;

// The options as the dialogs give them: copies, collation, duplex, the page list, the page set,
// the order.
PrintOptions Options(int copies, bool collate, QPrinter::DuplexMode duplex = QPrinter::DuplexNone,
                     const char* pages = "", Set set = Set::All, bool reverse = false) {
    PrintOptions options;
    options.copies = copies;
    options.collate = collate;
    options.duplex = duplex;
    // An empty string gives empty ranges, which the cases below use for "every page".
    options.pages = QPageRanges::fromString(QString::fromLatin1(pages));
    options.pageSet = set;
    options.reverse = reverse;
    return options;
}

// The page list in the options counts from 1 but the expected sequence from 0, so "2-4" is
// expected as 1, 2, 3.
struct Case {
    const char* name;
    int pages;
    PrintOptions options;
    std::vector<int> sequence;
};

class PrintSequence : public ::testing::TestWithParam<Case> {};

TEST_P(PrintSequence, AppliesPagesCopiesCollationAndDuplex) {
    EXPECT_EQ(PrintLoop::Sequence(GetParam().pages, GetParam().options), GetParam().sequence);
}

// The steps build on each other: pages are picked by list and set, then ordered, then copied.
// "1-4" with odd pages reversed keeps pages 1 and 3 and gives 2, 0. A blank depends on the number
// of pages selected, not on the report's length: three odd pages of six still need one between
// collated duplex copies, and none follows the last copy. Uncollated copies get no blank, so two
// copies of one page fill both sides of a sheet. The names become part of the test names, so they
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Options, PrintSequence,
    ::testing::Values(
        Case{"Plain", 3, {}, {0, 1, 2}}, Case{"Collated", 2, Options(2, true), {0, 1, 0, 1}},
        Case{"Uncollated", 2, Options(2, false), {0, 0, 1, 1}},
        Case{"Range", 5, Options(1, true, QPrinter::DuplexNone, "2-4"), {1, 2, 3}},
        Case{"RangePastTheDocument", 3, Options(1, true, QPrinter::DuplexNone, "2-9"), {1, 2}},
        // A list is its pages, not the span from its first to its last.
        Case{"List", 6, Options(1, true, QPrinter::DuplexNone, "2,5"), {1, 4}},
        Case{"ListOfRanges", 9, Options(1, true, QPrinter::DuplexNone, "1-2,7-8"), {0, 1, 6, 7}},
        // Odd and even are the report's page numbers, within the pages listed.
        Case{"Odd", 5, Options(1, true, QPrinter::DuplexNone, "", Set::Odd), {0, 2, 4}},
        Case{"EvenOfARange", 6, Options(1, true, QPrinter::DuplexNone, "3-6", Set::Even), {3, 5}},
        Case{"OddReversed",
             4,
             Options(1, true, QPrinter::DuplexNone, "1-4", Set::Odd, true),
             {2, 0}},
        Case{"ReversedCopies",
             2,
             Options(2, true, QPrinter::DuplexNone, "", Set::All, true),
             {1, 0, 1, 0}},
        Case{"ReversedUncollated",
             2,
             Options(2, false, QPrinter::DuplexNone, "", Set::All, true),
             {1, 1, 0, 0}},
        // Each collated copy printed on both sides starts on a fresh sheet.
        Case{"DuplexOddCopies",
             3,
             Options(2, true, QPrinter::DuplexLongSide),
             {0, 1, 2, B, 0, 1, 2}},
        Case{"DuplexOddSelection",
             6,
             Options(2, true, QPrinter::DuplexLongSide, "", Set::Odd),
             {0, 2, 4, B, 0, 2, 4}},
        Case{"DuplexEvenCopies", 2, Options(2, true, QPrinter::DuplexLongSide), {0, 1, 0, 1}},
        Case{"DuplexUncollated", 1, Options(2, false, QPrinter::DuplexShortSide), {0, 0}},
        Case{"NoCopiesMeansOne", 1, Options(0, true), {0}},
        Case{"NoPages", 0, Options(3, true), {}},
        // Choices that select no page of the report leave nothing to print.
        Case{"RangePastTheEnd", 1, Options(1, true, QPrinter::DuplexNone, "5-9"), {}},
        Case{"EvenOfOnePage", 3, Options(2, true, QPrinter::DuplexNone, "3", Set::Even), {}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// One text per page, each naming its page.
reports::ReportDocument Pages(int count) {
    reports::ReportDocument document;
    document.title = QStringLiteral("Test");
    document.pageSize = QSizeF(100.0, 100.0);
    document.fonts.append(reports::FontSpec{{QStringLiteral("DejaVu Sans")}, 12.0});
    // Counts from 1 so that the text matches the page list: "Sheet2" is what the choice "2" must
    // print, though its index is 1.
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
    // The first choice gives the sequence 1, 1, 2, 2. The second selects one page, an odd count,
    // so its two duplex copies have a blank between them: 1, B, 1.
    const struct {
        PrintOptions options;
        QStringList sheets;
    } cases[] = {
        {Options(2, false, QPrinter::DuplexNone, "2-3"), {"Sheet2", "Sheet2", "Sheet3", "Sheet3"}},
        {Options(2, true, QPrinter::DuplexLongSide, "2"), {"Sheet2", "", "Sheet2"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(
            reports::PdfOutput::WriteSheets(Pages(3), PrintLoop::Sequence(3, c.options), pdf));
        // The count has to match before the loop asks for each page by number.
        ASSERT_EQ(reportstest::PdfProbe::Pages(pdf), c.sheets.size());
        QStringList sheets;
        for (int page = 1; page <= c.sheets.size(); ++page) {
            // Trimming removes the form feed with which pdftotext ends a page, so a blank side
            // reads as an empty string and matches the "" in the case.
            sheets << reportstest::PdfProbe::Text(pdf, page).trimmed();
        }
        EXPECT_EQ(sheets, c.sheets);
    }
}

} // namespace
