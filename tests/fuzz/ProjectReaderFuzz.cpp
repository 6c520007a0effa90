// libFuzzer target for the report project file reader: any bytes must either read as a project
// that a report run can lay out (or stop with the run's own message, as for a text taller than a
// page), or fail with the reader's own message naming the file, the line and the column; never
// crash, hang or reach anything but the bytes given. A project that reads is laid out over a few
// rows holding every column it asks for, as a run would.

#include "core/Exception.h"
#include "reports/LayoutEngine.h"
#include "reports/ProjectReader.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void Wrong(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "wrong result: %s %s\n", what, qPrintable(detail));
    __builtin_trap();
}

// Measures as a font of fixed pitch would, so that the target needs no font database: breaks
// at spaces, and inside a word that is wider than the box.
class FixedPitch : public reports::TextMeasure {
public:
    QStringList Lines(const reports::FontSpec& font, const QString& text, double width,
                      Qt::LayoutDirection) const override {
        const auto perLine = static_cast<qsizetype>(
            std::max(1.0, std::floor(width / (font.size * 0.6 * 25.4 / 72.0))));
        QStringList lines;
        QString line;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            QString rest = word;
            while (!rest.isEmpty()) {
                const QString joined = line.isEmpty() ? rest : line + u' ' + rest;
                if (joined.size() <= perLine) {
                    line = joined;
                    rest.clear();
                } else if (!line.isEmpty()) {
                    lines << line;
                    line.clear();
                } else {
                    lines << rest.left(perLine);
                    rest = rest.mid(perLine);
                }
            }
        }
        if (!line.isEmpty())
            lines << line;
        return lines.size() <= 1 ? QStringList{text} : lines;
    }
    double LineHeight(const reports::FontSpec& font) const override {
        return font.size * 1.2 * 25.4 / 72.0;
    }
};

// A text, a number and no value in every column: what the report table can hold.
reports::ReportData RowsFor(const reports::ReportDefinition& report) {
    reports::ReportData data;
    data.columns = report.Columns();
    const db::Value values[] = {db::Value(QStringLiteral("متن")), db::Value(3), db::Value()};
    for (const db::Value& value : values)
        data.rows.emplace_back(static_cast<std::size_t>(data.columns.size()), value);
    return data;
}

// Every measure a project gives is a finite number between 0 and the reader's largest: page,
// margins, font sizes, band heights and the geometry of every item, in the groups' bands too.
bool Measure(double value) {
    return std::isfinite(value) && value >= 0.0 && value <= 10000.0;
}

void CheckMeasures(const reports::ReportDefinition& report) {
    const reports::PageSetup& page = report.page;
    for (double value : {page.size.width(), page.size.height(), page.marginLeft, page.marginRight,
                         page.marginTop, page.marginBottom})
        if (!Measure(value))
            Wrong("a page measure out of range", QString::number(value));
    for (const reports::FontSpec& font : report.fonts)
        if (!Measure(font.size) || font.size < 1.0)
            Wrong("a font size out of range", QString::number(font.size));
    std::vector<const reports::Band*> bands{&report.title,        &report.pageHeader,
                                            &report.columnHeader, &report.detail,
                                            &report.summary,      &report.pageFooter};
    for (const reports::GroupDefinition& group : report.groups) {
        bands.push_back(&group.header);
        bands.push_back(&group.footer);
    }
    for (const reports::Band* band : bands) {
        if (!Measure(band->height))
            Wrong("a band height out of range", QString::number(band->height));
        for (const reports::ReportItem& item : band->items)
            for (double value :
                 {item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height(),
                  item.line.x1(), item.line.y1(), item.line.x2(), item.line.y2(), item.borderWidth})
                if (!Measure(value))
                    Wrong("an item measure out of range", QString::number(value));
    }
}

void Check(const reports::ProjectDefinition& project) {
    if (project.reports.isEmpty())
        Wrong("a project without reports");
    const reports::ReportDefinition& active = project.Active();
    for (const reports::ReportDefinition& report : project.reports) {
        if (report.name.trimmed().isEmpty() || report.connection.trimmed().isEmpty())
            Wrong("a report without a name or a connection", report.name);
        if (report.name == project.activeReport && &active != &report)
            Wrong("the active report is another one", report.name);
        for (const reports::Band* band : {&report.title, &report.pageHeader, &report.columnHeader,
                                          &report.detail, &report.summary, &report.pageFooter})
            for (const reports::ReportItem& item : band->items)
                if (item.font < 0 || item.font >= report.fonts.size())
                    Wrong("an item's font is not one of the report's", report.name);
        CheckMeasures(report);
        const reports::ReportData data = RowsFor(report);
        reports::LayoutEngine::CheckColumns(report, data);
        const FixedPitch measure;
        reports::LayoutEngine layout(report, data, QDate(2024, 3, 20), measure);
        std::optional<reports::ReportDocument> document;
        try {
            document = layout.Run();
        } catch (const core::Exception& e) {
            // A report whose text cannot fit a page is stopped with the run's own message.
            if (e.ClassName() != QStringLiteral("EReportError"))
                Wrong("a layout error not of the report run:", e.Message());
            continue;
        }
        if (!document || document->PageCount() < 1)
            Wrong("no page laid out", report.name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // UNITSEL_FUZZ_VERBOSE=1 tells what became of each input, to see that a new seed reaches as
    // far as it was meant to.
    static const bool verbose = qEnvironmentVariableIsSet("UNITSEL_FUZZ_VERBOSE");
    std::optional<reports::ProjectDefinition> project;
    try {
        project = reports::ProjectReader::Parse(bytes, QStringLiteral("fuzz.rav"));
    } catch (const core::Exception& e) {
        if (!e.Message().startsWith(
                QStringLiteral("The reporting project \"fuzz.rav\" cannot be read: line ")))
            Wrong("a refusal not in the reader's words:", e.Message());
        if (verbose)
            std::fprintf(stderr, "refused: %s\n", qPrintable(e.Message()));
        return 0;
    }
    Check(*project);
    if (verbose)
        std::fprintf(stderr, "read and laid out: %lld reports\n",
                     static_cast<long long>(project->reports.size()));
    return 0;
}
