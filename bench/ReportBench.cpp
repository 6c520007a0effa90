// 5. The default report project's report, laid out into pages and written to a PDF file, over a
// report table of 100 and of 10 000 rows (one page header per student, a line per course).

#include "BenchTables.h"
#include "db/TTable.h"
#include "reports/FontMeasure.h"
#include "reports/LayoutEngine.h"
#include "reports/PagePainter.h"
#include "reports/PdfOutput.h"
#include "reports/ProjectReader.h"
#include "reports/ReportFolder.h"
#include "reports/TRvTableConnection.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

// The default report project over the report table of the benchmark's tables, read once, laid out
// afresh for every iteration.
class DefaultReport {
public:
    explicit DefaultReport(int rows) {
        bench::BenchTables::Shared(rows);
        db::TTable table(QStringLiteral("Table4"), QStringLiteral("show.db"));
        const reports::TRvTableConnection connection(QStringLiteral("RvTableConnection1"), &table);
        data_ = connection.Read();
    }
    auto Layout() const {
        reports::LayoutEngine engine(project_.Active(), data_, QDate(2024, 3, 21), measure_);
        return engine.Run();
    }

private:
    reports::ProjectDefinition project_ =
        reports::ProjectReader::ReadFile(reports::ReportFolder::DefaultProject());
    reports::ReportData data_;
    reports::FontMeasure measure_;
};

void DefaultReportPdf(benchmark::State& state) {
    const DefaultReport report(static_cast<int>(state.range(0)));
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const auto document = report.Layout();
        reports::PdfOutput::Write(*document, pdf);
        pages = document->PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = static_cast<double>(QFileInfo(pdf).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baseline of the PDF writer: the same pages painted by the preview's and printer's painter
// into Qt's own PDF writer, which is faster but takes its text from the font's character map
// (Arabic presentation forms instead of the stored letters).
void DefaultReportQtPdfBaseline(benchmark::State& state) {
    const DefaultReport report(static_cast<int>(state.range(0)));
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("baseline.pdf"));
    for (auto _ : state) {
        const auto document = report.Layout();
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(document->pageSize, QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        const reports::PagePainter pages(*document);
        for (int page = 0; page < document->PageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            pages.Paint(painter, page, writer.resolution() / 25.4);
        }
        painter.end();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One text of the given length on one line, Persian words only, so that the whole line is one
// run of glyphs, written to a PDF: the writer's time per character stays the same from a short
// line to the longest text an item may hold.
void LongLinePdf(benchmark::State& state) {
    const auto length = static_cast<qsizetype>(state.range(0));
    QString text;
    while (text.size() < length) {
        text += QString::fromUtf8("درس مباني كامپيوتر ");
    }
    text.truncate(length);
    reports::ReportDocument document;
    document.title = QStringLiteral("Long line");
    document.pageSize = QSizeF(210.0, 297.0);
    document.fonts.append(reports::FontSpec{{QStringLiteral("DejaVu Sans")}, 10.0});
    reports::DrawOp op;
    op.rect = QRectF(10.0, 10.0, 190.0, 6.0);
    op.text = text;
    op.direction = Qt::RightToLeft;
    document.pages.push_back({op});
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("long-line.pdf"));
    for (auto _ : state) {
        reports::PdfOutput::Write(document, pdf);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(LongLinePdf)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultReportPdf)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultReportQtPdfBaseline)->Arg(10'000)->Unit(benchmark::kMillisecond);
