/*
 * Checks the PDFs that PdfOutput writes by reading them back with poppler's tools. Document takes
 * a project written as XML through the parser and the layout engine, for tests of whole reports;
 * OneText builds a page by hand, for tests of how and where a single text is drawn. The results go
 * to a temporary folder and are read as text through PdfProbe or, for placement, rendered to an
 * image and compared with what PagePainter draws. The last test covers a write that fails.
 */
#include "reports/PdfOutput.h"

#include "core/Exception.h"
#include "reports/FontMeasure.h"
#include "reports/LayoutEngine.h"
#include "reports/PagePainter.h"
#include "reports/PdfProbe.h"
#include "reports/ProjectReader.h"
#include "reports/ValueText.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using reportstest::PdfProbe;

reports::ReportDocument Document(const QString& attributes, const QString& body, int rows) {
    // Both arguments go into the XML as they stand, so they must be well formed and already
    // escaped. The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the
    // attributes cannot be taken for the body's place.
    const QByteArray file =
        QStringLiteral("<project><report name=\"R\" caption=\"Units\" %1>"
                       "<page size=\"A6\"/><font family=\"FreeFarsi, DejaVu Sans\" size=\"10\"/>"
                       "<data connection=\"C\"/>%2</report></project>")
            .arg(attributes, body)
            .toUtf8();
    const auto project = reports::ProjectReader::Parse(file, QStringLiteral("t.rav"));
    reports::ReportData data;
    data.columns = QStringList{QStringLiteral("name")};
    // Counting from 1 makes the last row's text name the number of rows: 25 rows end with
    // "line25". With 0 rows the column is still declared, but there is no data.
    for (int i = 1; i <= rows; ++i) {
        data.rows.push_back({db::Value(QStringLiteral("line%1").arg(i))});
    }
    const reports::FontMeasure measure;
    reports::LayoutEngine engine(project.Active(), data, QDate(2024, 3, 21), measure);
    // The engine works on locals of this function, so the document is returned by value and
    // outlives them.
    return *engine.Run();
}

TEST(PdfOutput, ThePageCountIsFilledInOnEveryPage) {
    testsupport::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("out.pdf"));
    reports::PdfOutput::Write(
        Document({},
                 QStringLiteral("<detail height=\"10\"><text>{name}</text></detail>"
                                "<page-footer height=\"8\"><text>Page {page} of {pages}"
                                "</text></page-footer>"),
                 25),
        pdf);
    const int pages = PdfProbe::Pages(pdf);
    ASSERT_EQ(pages, 3); // A6: 148 mm less 30 mm of margins and 8 of footer: 11 lines a page
    // PdfProbe counts pages from 1. Lines must hold the footer as a whole line, so a {pages} left
    // unfilled or a wrong total on any one page fails here.
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(PdfProbe::Lines(pdf, page).contains(QStringLiteral("Page %1 of 3").arg(page)))
            << PdfProbe::Text(pdf, page).toStdString();
    }
    // At 11 rows a page the sheets hold rows 1 to 11, 12 to 22 and 23 to 25, so the last row must
    // stand on the third.
    EXPECT_TRUE(PdfProbe::Lines(pdf, 3).contains(QStringLiteral("line25")));
}

TEST(PdfOutput, PersianTextIsShapedAndReadsBackInLogicalOrder) {
    testsupport::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("fa.pdf"));
    reports::PdfOutput::Write(
        Document(QStringLiteral("direction=\"rtl\" digits=\"persian\""),
                 QStringLiteral("<summary height=\"10\"><text>جمع واحدها: {count}</text>"
                                "</summary>"),
                 12),
        pdf);
    // Text is used rather than FoldedText: presentation forms left in the PDF would not be folded
    // to letters, and the search would fail.
    EXPECT_TRUE(PdfProbe::Text(pdf).contains(QStringLiteral("جمع واحدها")))
        << PdfProbe::Text(pdf).toStdString();
    // The body has no detail band, so the 12 rows show only in {count}. The number is looked for
    // apart from its label, which keeps the check free of the order pdftotext gives to mixed
    // directions.
    EXPECT_TRUE(PdfProbe::Text(pdf).contains(reports::ValueText::PersianDigits("12")));
}

// A sheet of 100 by 40 mm with one text on it, in FreeFarsi (DejaVu Sans for what it lacks).
reports::ReportDocument OneText(const QString& text, Qt::LayoutDirection direction,
                                Qt::Alignment alignment, const QRectF& box) {
    reports::ReportDocument document;
    document.title = QStringLiteral("Units");
    document.pageSize = QSizeF(100.0, 40.0);
    document.fonts.append(
        reports::FontSpec{{QStringLiteral("FreeFarsi"), QStringLiteral("DejaVu Sans")}, 15.0});
    reports::DrawOp op;
    op.rect = box;
    op.text = text;
    op.direction = direction;
    op.alignment = alignment;
    // The inner braces make a page of one op, so the document has exactly one page.
    document.pages.push_back({op});
    return document;
}

// A cluster of several characters in a right-to-left run is written with its characters in the
// order of the page, which readers such as pdftotext turn back: they must come back whole and in
// order, each character outside the Basic Multilingual Plane as one.
TEST(PdfOutput, ARightToLeftClusterReadsBackLetterForLetter) {
    testsupport::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("cluster.pdf"));
    // The mark U+1D167 takes two UTF-16 units in a QString, so the second text is four characters
    // in five units. Turning the run back unit by unit would split that pair.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"lam-alef ligatures", QStringLiteral("سلام لاله")},
        {"a mark outside the basic plane on a letter",
         QStringLiteral("بت") + QString::fromUcs4(U"\U0001D167") + QStringLiteral("ر")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const reports::ReportDocument document = OneText(
            c.text, Qt::RightToLeft, Qt::AlignRight | Qt::AlignVCenter, QRectF(10, 10, 80, 12));
        // The cases share one path, so a failed write has to end the test; otherwise the previous
        // case's PDF could be read instead.
        ASSERT_TRUE(reports::PdfOutput::Write(document, pdf));
        // (pdftotext may set a mark's glyph, drawn a little apart, on a line of its own.)
        const QString text = PdfProbe::Text(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        // The text read back has lost all its white space, line breaks included, so the expected
        // text drops its blanks too: the first case compares eight letters. The copy is needed
        // because remove() changes the string in place.
        EXPECT_EQ(text, QString(c.text).remove(u' ')) << text.toStdString();
    }
}

// The columns of a sheet's image that hold ink, first and last; the ink's rows likewise.
QRect InkOf(const QImage& sheet) {
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the bounds.
    // Pixels at (10, 5) and (12, 7) give left 10, top 5, right 12, bottom 7, edges included. A
    // sheet without ink returns the null rectangle, for which isEmpty() is true.
    QRect ink;
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            if (qGray(sheet.pixel(x, y)) < 128) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// The screen and the paper place a text alike: the preview's painter and the PDF (drawn by
// poppler's pdftoppm) put its ink in the same place, however it is aligned.
TEST(PdfOutput, TheScreenAndThePaperPlaceATextAlike) {
    testsupport::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("place.pdf"));
    // One resolution serves both images. It makes 100 / 25.4 = 3.94 pixels a millimetre, so the
    // slack of 2 pixels below is about 0.51 mm.
    constexpr int kDpi = 100;
    const struct {
        const char* what;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
        QString text;
    } cases[] = {
        {"right, right to left", Qt::AlignRight | Qt::AlignTop, Qt::RightToLeft,
         QStringLiteral("مريم احمدي")},
        {"centred, bottom", Qt::AlignHCenter | Qt::AlignBottom, Qt::RightToLeft,
         QStringLiteral("جمع واحدها")},
        {"left, left to right", Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight,
         QStringLiteral("Units 12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const reports::ReportDocument document =
            OneText(c.text, c.direction, c.alignment, QRectF(10, 5, 80, 30));
        ASSERT_TRUE(reports::PdfOutput::Write(document, pdf));

        QProcess render;
        // With -singlefile pdftoppm adds no page number to the name, so the output is exactly
        // paper.png.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf, folder.File(QStringLiteral("paper"))});
        ASSERT_TRUE(render.waitForFinished(30000));
        const QImage paper(folder.File(QStringLiteral("paper.png")));
        ASSERT_FALSE(paper.isNull());

        // Taking the size of the rendered page lets pixel positions be compared directly. The fill
        // is needed because a new QImage holds undefined pixels.
        QImage screen(paper.size(), QImage::Format_RGB32);
        screen.fill(Qt::white);
        {
            // The block ends the painter before InkOf reads the image.
            QPainter painter(&screen);
            reports::PagePainter(document).Paint(painter, 0, kDpi / 25.4);
        }
        const QRect onPaper = InkOf(paper);
        const QRect onScreen = InkOf(screen);
        // Without this check two blank images would agree at every edge and pass.
        ASSERT_FALSE(onPaper.isEmpty());
        // Within half a millimetre at every edge of the ink.
        const int slack = 2;
        EXPECT_NEAR(onScreen.left(), onPaper.left(), slack);
        EXPECT_NEAR(onScreen.right(), onPaper.right(), slack);
        EXPECT_NEAR(onScreen.top(), onPaper.top(), slack);
        EXPECT_NEAR(onScreen.bottom(), onPaper.bottom(), slack);
    }
}

TEST(PdfOutput, ALineTooLongForItsBoxWrapsWithNothingCut) {
    testsupport::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("long.pdf"));
    reports::PdfOutput::Write(
        Document({},
                 QStringLiteral("<summary height=\"40\">"
                                "<text width=\"30\" height=\"8\">wrapped here: alpha beta gamma"
                                "</text></summary>"),
                 0),
        pdf);
    const QStringList lines = PdfProbe::Lines(pdf);
    EXPECT_GE(lines.size(), 2) << lines.join(u'|').toStdString();
    // Joining with one blank restores the sentence only if lines break between words: a word
    // split, lost or repeated would show here.
    EXPECT_EQ(lines.join(u' '), QStringLiteral("wrapped here: alpha beta gamma"));
    EXPECT_FALSE(PdfProbe::Text(pdf).contains(QChar(0x2026))); // no ellipsis
}

TEST(PdfOutput, AFileThatCannotBeWrittenRaisesAndLeavesNothing) {
    testsupport::TempFolder folder;
    // The parent folder is never made, so the file cannot be opened for writing.
    const QString pdf = folder.File(QStringLiteral("missing-folder/out.pdf"));
    try {
        reports::PdfOutput::Write(Document({}, {}, 0), pdf);
        FAIL() << "written";
    } catch (const core::Exception& e) {
        // Only the start is compared, since the reason after the colon is not fixed by this test.
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("پرونده‌ي «%1» را نمي‌توان نوشت: ")
                .arg(reports::ValueText::Isolated(pdf))))
            << e.what();
    }
    // Folders are listed as well as files, so creating missing-folder on the way to failing would
    // also be caught.
    EXPECT_TRUE(
        QDir(folder.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
