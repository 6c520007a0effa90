#pragma once

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"
#include "reports/TextMeasure.h"

#include <QDate>
#include <QHash>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace reports {

// Lays a report's rows out into pages of drawing operations, once per run. Bands are laid whole:
// one that does not fit above the page footer starts a new page, and one taller than a whole page
// goes on over the pages that follow, cut between its lines of text; a group header is kept with
// the first line below it; headers marked to repeat are laid again at the top of a continued page,
// and the column header too while detail lines continue. No character is ever left out: a text
// too long for its box breaks into lines (after shrinking to its floor, where the item has one),
// and the band grows to hold them: what lies below the text moves down, what holds it stretches.
class LayoutEngine {
public:
    // Told now and then how far the layout has got; answering false stops it.
    using Progress = std::function<bool(int rowsDone, int rowCount, int pages)>;

    // The engine reads the report and the data where they lie, without copying the rows, so both
    // must outlive it: temporaries are refused.
    LayoutEngine(const ReportDefinition& report, const ReportData& data, QDate date,
                 const TextMeasure& measure);
    LayoutEngine(ReportDefinition&&, const ReportData&, QDate, const TextMeasure&) = delete;
    LayoutEngine(const ReportDefinition&, ReportData&&, QDate, const TextMeasure&) = delete;

    // The reading order of a text: the report's, unless every letter of the text reads the other
    // way (a Latin course name in a Persian report keeps its brackets where they belong).
    static Qt::LayoutDirection DirectionOf(const QString& text, Qt::LayoutDirection report);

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
        int lines = 0; // rows that make a detail line
        QHash<int, Total> totals;
    };
    // A band arranged for one place: its height once grown, and what it draws, y from its top;
    // with each text item's whole text and where its lines stand, to name it.
    struct Arranged {
        double height = 0.0;
        std::vector<DrawOp> ops;
        std::vector<std::pair<QRectF, QString>> texts;
    };
    // A text's lines, once measured, and how far it grows its box.
    struct Fitted {
        QString text;
        bool pageCount = false;
        int font = 0;
        QStringList lines;
        double lineHeight = 0.0;
        double growth = 0.0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    // How a band's boxes grow: each bottom that grows, by how much.
    struct Growth {
        std::vector<std::pair<double, double>> steps;
        double Grown(double y) const;
    };
    // A text whose page-count stand-ins are measured as four digits, and the way back from the
    // measured lines to the text's own characters (never by searching the digits).
    struct PageCountRoom {
        struct Place {
            qsizetype index = 0; // in the text
            bool starts = true;  // the first measured character of it
        };
        QString text;     // as measured
        QString original; // empty when the text holds no stand-in
        std::vector<Place> from;

        static PageCountRoom Of(const QString& text, bool persian);
        QStringList Back(const QStringList& lines) const;
    };
    struct Context {
        int row = -1;   // position in order_ whose fields the band shows; -1: none
        int scope = -1; // group level of the band's own scope; -1: the report
        int rowNumber = 0;
    };

    int Column(const QString& name) const;
    void Begin();
    bool LayRows(const Progress& progress);
    void ChangeGroups(int pos);
    void LayLine(int pos);
    void End();
    void SortRows();
    bool SameKeys(int a, int b, int level) const;
    void OpenGroup(int level, int pos);
    void CloseGroup(int level);
    bool IsLine(int pos) const;
    void NewPage(int repeatLevels, bool withColumnHeader);
    void FinishPage();
    // Lays a band where the page goes on, or on a new page when it (with the room to keep below
    // it) does not fit.
    void Lay(const Band& band, const Context& context, double keep, int repeatLevels,
             bool withColumnHeader);
    void Place(const Band& band, const Context& context);
    // Puts an arranged band where the page goes on; one taller than the room left goes on over
    // the pages that follow, cut between its lines of text, each part with its page's number.
    void Spread(const Band& band, const Context& context, Arranged arranged, int repeatLevels,
                bool withColumnHeader);
    void Put(std::vector<DrawOp> ops, double height);
    // Raises for a line of text taller than the room of a page, naming its item (nullptr: the
    // page headers and footers leave no room at all); the band has moved up this far.
    [[noreturn]] void TooTall(const Arranged& arranged, const DrawOp* uncut, double moved) const;
    Arranged Arrange(const Band& band, const Context& context);
    Fitted Fit(const ReportItem& item, const Context& context);
    static Growth GrowthOf(const Band& band, const std::vector<Fitted>& fitted);
    static bool IsCell(const ReportItem& item);
    void Draw(const ReportItem& item, const Fitted& fit, const Growth& growth,
              std::vector<DrawOp>& ops) const;
    void DrawText(const ReportItem& item, const Fitted& fit, const QRectF& area,
                  std::vector<DrawOp>& ops) const;
    int FontIndex(const FontSpec& font);
    QString Resolve(const QList<ContentPart>& content, const Context& context, bool& pageCount);
    Span& ScopeSpan(const QString& scope, int defaultLevel);
    const Total& TotalOf(Span& span, int column);
    QString FormatTotal(const Total& total) const;
    double PhysicalX(double x, double width) const;

    const ReportDefinition& report_;
    const ReportData& data_;
    QDate date_;
    const TextMeasure& measure_;
    std::vector<int> skipColumns_;
    bool columnHeaderDue_ = false;
    int lineNumber_ = 0;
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
