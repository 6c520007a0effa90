// 5. The default report project's report, laid out into pages and written to a PDF file, over a
// report table of 100 and of 10 000 rows (one page header per student, a line per course).

#include "BenchTables.h"
#include "db/TTable.h"
#include "reports/FontMeasure.h"
#include "reports/LayoutEngine.h"
#include "reports/PdfOutput.h"
#include "reports/ProjectReader.h"
#include "reports/ReportConfig.h"
#include "reports/TRvTableConnection.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

void DefaultReportPdf(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(0)));
    const reports::ProjectDefinition project = reports::ProjectReader::ReadFile(
        QDir(QString::fromUtf8(reports::kReportDir)).absoluteFilePath(QStringLiteral("rav1.rav")));
    db::TTable table(QStringLiteral("Table4"), QStringLiteral("show.db"));
    const reports::TRvTableConnection connection(QStringLiteral("RvTableConnection1"), &table);
    const reports::ReportData data = connection.Read();
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("report.pdf"));
    int pages = 0;
    const reports::FontMeasure measure;
    for (auto _ : state) {
        reports::LayoutEngine engine(project.Active(), data, QDate(2024, 3, 21), measure);
        const auto document = engine.Run();
        reports::PdfOutput::Write(*document, pdf);
        pages = document->PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = static_cast<double>(QFileInfo(pdf).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(DefaultReportPdf)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);
