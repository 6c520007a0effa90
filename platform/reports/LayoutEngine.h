#pragma once

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

#include <QDate>
#include <QHash>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace reports {

// Lays a report's rows out into pages of drawing operations, once per run. Bands are laid whole:
// one that does not fit above the page footer starts a new page; a group header is kept with the
// first line below it; headers marked to repeat are laid again at the top of a continued page,
// and the column header too while detail lines continue.
class LayoutEngine {
public:
    // Told now and then how far the layout has got; answering false stops it.
    using Progress = std::function<bool(int rowsDone, int rowCount, int pages)>;

    // The engine reads the report and the data where they lie, without copying the rows, so both
    // must outlive it: temporaries are refused.
    LayoutEngine(const ReportDefinition& report, const ReportData& data, QDate date);
    LayoutEngine(ReportDefinition&&, const ReportData&, QDate) = delete;
    LayoutEngine(const ReportDefinition&, ReportData&&, QDate) = delete;

    // Raises core::Exception for the first column the report reads that the data lacks.
    static void CheckColumns(const ReportDefinition& report, const ReportData& data);

    // The laid-out pages, or nothing when the progress callback stopped the layout.
    std::optional<ReportDocument> Run(const Progress& progress = {});

private:
    struct Total {
        std::int64_t whole = 0;
        double real = 0.0;
        bool isReal = false;
    };
    struct Span {
        int begin = 0;
        int end = 0;
        QHash<int, Total> totals;
    };
    struct Context {
        int row = -1;   // position in order_ whose fields the band shows; -1: none
        int scope = -1; // group level of the band's own scope; -1: the report
        int rowNumber = 0;
    };

    int Column(const QString& name) const;
    void SortRows();
    bool SameKeys(int a, int b, int level) const;
    void OpenGroup(int level, int pos);
    void CloseGroup(int level);
    void NewPage(int repeatLevels, bool withColumnHeader);
    void FinishPage();
    void EnsureRoom(double height, int repeatLevels, bool withColumnHeader);
    void Place(const Band& band, const Context& context);
    QString Resolve(const QList<ContentPart>& content, const Context& context, bool& pageCount);
    Span& ScopeSpan(const QString& scope, int defaultLevel);
    const Total& TotalOf(Span& span, int column);
    QString FormatTotal(const Total& total) const;
    double PhysicalX(double x, double width) const;

    const ReportDefinition& report_;
    const ReportData& data_;
    QDate date_;
    bool persian_;
    std::vector<int> order_;
    std::vector<int> groupColumns_;
    Span all_;
    std::vector<Span> open_;

    ReportDocument doc_;
    std::vector<DrawOp>* page_ = nullptr;
    double y_ = 0.0;
    double bodyBottom_ = 0.0;
    bool pageFresh_ = true;
    int lastRow_ = -1;
    int nextRow_ = -1;
};

} // namespace reports
