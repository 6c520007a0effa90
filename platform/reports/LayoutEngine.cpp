/*
 * Turns a report definition and its rows into pages of drawing operations. Run sorts the rows,
 * lays the title, goes through the rows opening and closing groups, and ends with the summary and
 * the last page footer. A flowing band goes through Lay, which arranges it and starts a page when
 * it does not fit, then Spread, which cuts it if it is still too tall, then Put, which moves it to
 * y_ on the current page. Rows are addressed by their position in order_, not by their index in
 * the data, and a scope of -1 means the whole report.
 */
#include "reports/LayoutEngine.h"

#include "core/Exception.h"
#include "reports/BandSplit.h"
#include "reports/ValueText.h"

#include <QCalendar>
#include <algorithm>

namespace reports {

namespace {

// Tolerance in millimetres, so that a band that fills the page exactly is not pushed to the next
// one by rounding in the sums.
constexpr double kEpsilon = 1e-6;
constexpr double kCellPadding = 1.0; // mm between a cell's border and its text

// Orders values for sorting: no value first, then numbers, then texts.
int Compare(const db::Value& a, const db::Value& b) {
    auto rank = [](const db::Value& v) {
        return v.IsNull() ? 0 : v.kind() == db::Value::Kind::Text ? 2 : 1;
    };
    if (rank(a) != rank(b)) {
        return rank(a) < rank(b) ? -1 : 1;
    }
    if (a.IsNull()) {
        return 0;
    }
    if (a.kind() == db::Value::Kind::Text) {
        return a.Text().compare(b.Text());
    }
    // Two integers are compared as integers, because a double cannot tell apart neighbouring
    // values beyond 2^53.
    if (a.kind() == db::Value::Kind::Integer && b.kind() == db::Value::Kind::Integer) {
        return a.Integer() < b.Integer() ? -1 : a.Integer() > b.Integer() ? 1 : 0;
    }
    auto number = [](const db::Value& v) {
        return v.kind() == db::Value::Kind::Integer ? static_cast<double>(v.Integer()) : v.Real();
    };
    return number(a) < number(b) ? -1 : number(a) > number(b) ? 1 : 0;
}

} // namespace

LayoutEngine::LayoutEngine(const ReportDefinition& report, const ReportData& data, QDate date,
                           const TextMeasure& measure)
    : report_(report), data_(data), date_(date), measure_(measure),
      persian_(report.digits == ReportDefinition::Digits::Persian) {}

// Only letters with a direction of their own count; digits, spaces and punctuation do not. In a
// right-to-left report "A4" runs left to right, while "12" or a text with letters of both
// directions follows the report.
Qt::LayoutDirection LayoutEngine::DirectionOf(const QString& text, Qt::LayoutDirection report) {
    bool leftToRight = false;
    bool rightToLeft = false;
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        leftToRight = leftToRight || direction == QChar::DirL;
        rightToLeft = rightToLeft || direction == QChar::DirR || direction == QChar::DirAL;
    }
    if (report == Qt::RightToLeft) {
        return leftToRight && !rightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    }
    return rightToLeft && !leftToRight ? Qt::RightToLeft : Qt::LeftToRight;
}

// Run calls this before anything else: the rest of the layout uses the result of Column as an
// index without testing for a negative one.
void LayoutEngine::CheckColumns(const ReportDefinition& report, const ReportData& data) {
    for (const QString& column : report.Columns()) {
        if (data.ColumnIndex(column) < 0) {
            throw core::Exception(QStringLiteral("The report \"%1\" reads the field \"%2\", which "
                                                 "the data connection \"%3\" does not provide")
                                      .arg(report.name, column, report.connection),
                                  QStringLiteral("EReportError"));
        }
    }
}

int LayoutEngine::Column(const QString& name) const {
    return data_.ColumnIndex(name);
}

// Fills order_, which maps a position in the report to a row of the data. Without sort keys the
// data's own order stands.
void LayoutEngine::SortRows() {
    order_.resize(data_.rows.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        order_[i] = static_cast<int>(i);
    }
    if (report_.sort.isEmpty()) {
        return;
    }
    std::vector<std::pair<int, bool>> keys;
    for (const SortKey& key : report_.sort) {
        keys.emplace_back(Column(key.column), key.descending);
    }
    // The stable sort leaves rows with equal keys in data order. A descending key turns the whole
    // comparison round, so rows without a value come last there and first in an ascending one.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        for (const auto& [column, descending] : keys) {
            const int c =
                Compare(data_.rows[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)],
                        data_.rows[static_cast<std::size_t>(b)][static_cast<std::size_t>(column)]);
            if (c != 0) {
                return descending ? c > 0 : c < 0;
            }
        }
        return false;
    });
}

// Takes two positions, and compares the columns of all levels from the outermost to the given one.
// An inner group therefore ends when an outer value changes, even if its own stays: with the
// levels city and class, (A, 1) and (B, 1) differ at level 1.
bool LayoutEngine::SameKeys(int a, int b, int level) const {
    const auto& rowA = data_.rows[static_cast<std::size_t>(order_[static_cast<std::size_t>(a)])];
    const auto& rowB = data_.rows[static_cast<std::size_t>(order_[static_cast<std::size_t>(b)])];
    for (int g = 0; g <= level; ++g) {
        const auto column = static_cast<std::size_t>(groupColumns_[static_cast<std::size_t>(g)]);
        if (!(rowA[column] == rowB[column])) {
            return false;
        }
    }
    return true;
}

// Gives no document when the progress callback returns false, whether during the rows or at the
// last report after the end. An empty callback is allowed.
std::optional<ReportDocument> LayoutEngine::Run(const Progress& progress) {
    CheckColumns(report_, data_);
    Begin();
    if (!LayRows(progress)) {
        return std::nullopt;
    }
    End();
    const int rowCount = static_cast<int>(order_.size());
    if (progress && !progress(rowCount, rowCount, doc_.PageCount())) {
        return std::nullopt;
    }
    return std::move(doc_);
}

// Sorting comes first, since group spans and line counts are made of sorted positions. The line
// count of the whole report must be ready before the first page starts, because a page header or
// the title may show it.
void LayoutEngine::Begin() {
    SortRows();
    groupColumns_.clear();
    for (const GroupDefinition& group : report_.groups) {
        groupColumns_.push_back(Column(group.column));
    }
    const int rowCount = static_cast<int>(order_.size());
    all_ = Span{0, rowCount, 0, {}};
    open_.assign(report_.groups.size(), Span{});

    doc_ = ReportDocument{};
    doc_.title = report_.caption;
    doc_.pageSize = report_.page.size;
    doc_.landscape = report_.page.landscape;
    // The document starts with the report's fonts in their order, so an item's font number is
    // valid in both; FontIndex only appends to them.
    doc_.fonts = report_.fonts;
    doc_.persianDigits = persian_;
    skipColumns_.clear();
    for (const QString& column : report_.detail.skipEmpty) {
        skipColumns_.push_back(Column(column));
    }
    for (int pos = 0; pos < rowCount; ++pos) {
        all_.lines += IsLine(pos) ? 1 : 0;
    }
    columnHeaderDue_ = true;
    lineNumber_ = 0;

    // With no rows there is no row to read, and -1 makes the fields of the page header and title
    // resolve to nothing.
    nextRow_ = rowCount > 0 ? 0 : -1;
    // Tells NewPage that there is no earlier page to finish with a footer.
    page_ = nullptr;
    NewPage(-1, false);
    if (report_.title.present) {
        const Context context{nextRow_, -1, 0};
        // Spread is used instead of Lay so that the page still counts as fresh: a first group that
        // asks for a new page then stays below the title.
        Spread(report_.title, context, Arrange(report_.title, context), -1, false);
    }
}

bool LayoutEngine::LayRows(const Progress& progress) {
    const int rowCount = static_cast<int>(order_.size());
    for (int pos = 0; pos < rowCount; ++pos) {
        // Set before the groups change, while lastRow_ still names the row before. If a page ends
        // here, its footer reads the last row dealt with and the next page's header reads this
        // one.
        nextRow_ = pos;
        ChangeGroups(pos);
        if (IsLine(pos)) {
            LayLine(pos);
        }
        lastRow_ = pos;
        // Asks after every 256 rows, first with pos 255, when 256 rows are done.
        if (progress && pos % 256 == 255 && !progress(pos + 1, rowCount, doc_.PageCount())) {
            return false;
        }
    }
    return true;
}

// Finds the outermost level whose value changed and renews it with everything inside it. If level
// 1 of three changes, 2 and 1 are closed, then 1 and 2 opened. Closing must come first, because
// CloseGroup reads the spans that OpenGroup replaces. When nothing changed, level equals the
// number of groups and both loops do nothing.
void LayoutEngine::ChangeGroups(int pos) {
    const int groupCount = static_cast<int>(report_.groups.size());
    int level = 0;
    if (pos > 0) {
        level = groupCount;
        for (int g = 0; g < groupCount; ++g) {
            if (!SameKeys(pos - 1, pos, g)) {
                level = g;
                break;
            }
        }
        for (int g = groupCount - 1; g >= level; --g) {
            CloseGroup(g);
        }
    }
    for (int g = level; g < groupCount; ++g) {
        OpenGroup(g, pos);
    }
}

void LayoutEngine::LayLine(int pos) {
    const int innermost = static_cast<int>(report_.groups.size()) - 1;
    // The column header waits for the first line of the innermost group, so a group without lines
    // gets none. The detail's height is kept free below it, so that the header does not stand
    // alone at the foot of a page.
    if (columnHeaderDue_ && report_.columnHeader.present) {
        Lay(report_.columnHeader, {pos, innermost, 0}, report_.detail.height, innermost, false);
    }
    columnHeaderDue_ = false;
    ++lineNumber_;
    if (report_.detail.present) {
        // Asks for the column header on a following page only if the report has one; NewPage
        // places it without testing that.
        Lay(report_.detail, {pos, innermost, lineNumber_}, 0.0, innermost,
            report_.columnHeader.present);
    }
}

// Without rows no group was ever opened, so there is none to close. The groups close while
// nextRow_ still names the last row; after that no row is left, and the header of a page started
// for the summary has no field values.
void LayoutEngine::End() {
    if (!order_.empty()) {
        for (int g = static_cast<int>(report_.groups.size()) - 1; g >= 0; --g) {
            CloseGroup(g);
        }
    }
    nextRow_ = -1;
    if (report_.summary.present) {
        Lay(report_.summary, {lastRow_, -1, 0}, 0.0, -1, false);
    }
    FinishPage();
}

// Looks ahead for the end of the group before its header is laid, so that the header can already
// show the group's count and sums. The span runs from begin up to, but not including, end; its
// totals start empty and are filled when asked for.
void LayoutEngine::OpenGroup(int level, int pos) {
    const int rowCount = static_cast<int>(order_.size());
    int end = pos + 1;
    while (end < rowCount && SameKeys(pos, end, level)) {
        ++end;
    }
    Span span{pos, end, 0, {}};
    for (int row = pos; row < end; ++row) {
        span.lines += IsLine(row) ? 1 : 0;
    }
    open_[static_cast<std::size_t>(level)] = std::move(span);
    const bool innermost = level == static_cast<int>(report_.groups.size()) - 1;
    // Line numbers start again, and the column header comes again, only with the innermost group.
    if (innermost) {
        columnHeaderDue_ = true;
        lineNumber_ = 0;
    }
    const GroupDefinition& group = report_.groups[level];
    // A page on which no band has gone through Lay yet is used as it is, which avoids an empty
    // page. Only the outer headers are repeated, as this group's own is laid just below.
    if (group.newPage && !pageFresh_) {
        NewPage(level - 1, false);
    }
    if (!group.header.present) {
        return;
    }
    // Space that must remain below the header for it to stay on this page. With a header of 8 mm,
    // a column header of 6 and a detail of 5, a group with lines needs 19 mm at the innermost
    // level. The heights are those of the definition, before any text makes a band grow.
    double keep = 0.0;
    if (open_[static_cast<std::size_t>(level)].lines == 0) {
        keep = group.empty.height;
    } else if (innermost) {
        keep = report_.columnHeader.height + report_.detail.height;
    }
    Lay(group.header, {pos, level, 0}, keep, level - 1, false);
}

// The bands read the last row of the group itself, at span.end - 1, although the loop over the
// rows may already stand at the first row of the next group. If they run on to a new page, this
// group's header may be repeated there too.
void LayoutEngine::CloseGroup(int level) {
    const GroupDefinition& group = report_.groups[level];
    const Span& span = open_[static_cast<std::size_t>(level)];
    if (group.empty.present && span.lines == 0) {
        Lay(group.empty, {span.end - 1, level, 0}, 0.0, level, false);
    }
    if (group.footer.present) {
        Lay(group.footer, {span.end - 1, level, 0}, 0.0, level, false);
    }
}

// Tells whether the row at this position is laid as a detail line and counted as one. Other rows
// still open and close groups, and their values still go into sums.
bool LayoutEngine::IsLine(int pos) const {
    if (skipColumns_.empty()) {
        return true;
    }
    const auto& row = data_.rows[static_cast<std::size_t>(order_[static_cast<std::size_t>(pos)])];
    return std::any_of(skipColumns_.begin(), skipColumns_.end(),
                       [&](int column) { return !row[static_cast<std::size_t>(column)].IsNull(); });
}

void LayoutEngine::NewPage(int repeatLevels, bool withColumnHeader) {
    // The old page's footer must be placed before the new page is added, since it is drawn through
    // page_ and its page number comes from the number of pages so far.
    if (page_ != nullptr) {
        FinishPage();
    }
    doc_.pages.emplace_back();
    page_ = &doc_.pages.back();
    const PageSetup& setup = report_.page;
    y_ = setup.marginTop;
    // The footer's space is taken off every page from the start, so bands never flow into the
    // place where FinishPage puts it.
    bodyBottom_ = setup.size.height() - setup.marginBottom - report_.pageFooter.height;
    if (report_.pageHeader.present) {
        Place(report_.pageHeader, {nextRow_, -1, 0});
    }
    for (int g = 0; g <= repeatLevels; ++g) {
        const GroupDefinition& group = report_.groups[g];
        if (group.repeatHeader && group.header.present) {
            // Reads the first row of the open group, so the repeated header shows the same field
            // values as the first time.
            Place(group.header, {open_[static_cast<std::size_t>(g)].begin, g, 0});
        }
    }
    if (withColumnHeader) {
        Place(report_.columnHeader, {nextRow_, repeatLevels, 0});
    }
    // What has been placed so far only repeats from page to page and does not count as content.
    // Lay and OpenGroup rely on this to avoid leaving a page with nothing but headers.
    pageFresh_ = true;
}

void LayoutEngine::FinishPage() {
    if (report_.pageFooter.present) {
        y_ = bodyBottom_;
        // The footer reads the last row dealt with, or the coming one if the page ends before any
        // row is done.
        Place(report_.pageFooter, {lastRow_ >= 0 ? lastRow_ : nextRow_, -1, 0});
    }
}

// Lays one band of the flow. The space to keep free counts for the page break alone: at 250 mm, a
// band of 12 with 11 to keep does not stay on a body ending at 270, though the band by itself
// would fit.
void LayoutEngine::Lay(const Band& band, const Context& context, double keep, int repeatLevels,
                       bool withColumnHeader) {
    Arranged arranged = Arrange(band, context);
    // On a fresh page another page would offer no more room, so the band goes to Spread, which
    // cuts it.
    if (y_ + arranged.height + keep > bodyBottom_ + kEpsilon && !pageFresh_) {
        NewPage(repeatLevels, withColumnHeader);
        arranged = Arrange(band, context); // the page number may have changed
    }
    Spread(band, context, std::move(arranged), repeatLevels, withColumnHeader);
    pageFresh_ = false;
}

// Puts the band down, cutting it as long as it is taller than the rest of the page. Each turn
// takes a cut above the tolerance off the height, and TooTall throws in both of its branches, so
// the loop ends. A band of 400 mm cut at 248 goes on with 152 mm, and moved is then 248.
void LayoutEngine::Spread(const Band& band, const Context& context, Arranged arranged,
                          int repeatLevels, bool withColumnHeader) {
    double moved = 0.0; // how far the band's rest has moved up, cut by cut
    while (y_ + arranged.height > bodyBottom_ + kEpsilon) {
        const double room = bodyBottom_ - y_;
        const double cut = BandSplit::CutAt(arranged.ops, room);
        if (cut <= kEpsilon) {
            TooTall(arranged, BandSplit::Uncut(arranged.ops, room), moved);
        }
        Put(BandSplit::TakeHead(arranged.ops, cut), cut);
        arranged.height -= cut;
        moved += cut;
        NewPage(repeatLevels, withColumnHeader);
        // Laid again for the new page, so that the rest shows its number. Where the new number
        // moved a line across the cut, the rest keeps the old one rather than lose a line.
        Arranged again = Arrange(band, context);
        // The new arrangement is measured from the top of the whole band, so the old cut lies at
        // moved in it. It is used only if the total height is unchanged and CutAt gives back moved
        // itself, which means that no text lies across that place.
        if (std::abs(again.height - moved - arranged.height) < kEpsilon &&
            std::abs(BandSplit::CutAt(again.ops, moved) - moved) < kEpsilon) {
            // The upper part is dropped, because the earlier pages already hold it.
            BandSplit::TakeHead(again.ops, moved);
            arranged.ops = std::move(again.ops);
        }
    }
    Put(std::move(arranged.ops), arranged.height);
}

// Turns positions measured from the band's top into positions on the sheet, then moves y_ down for
// the next band. Each operation uses either its rect or its line, so both are shifted without
// asking for the kind.
void LayoutEngine::Put(std::vector<DrawOp> ops, double height) {
    for (DrawOp& op : ops) {
        op.rect.translate(0.0, y_);
        op.line.translate(0.0, y_);
        page_->push_back(std::move(op));
    }
    y_ += height;
}

void LayoutEngine::TooTall(const Arranged& arranged, const DrawOp* uncut, double moved) const {
    // No text lies across the end of the room, so it is the page header, the repeated headers and
    // the footer that leave no space.
    if (uncut == nullptr) {
        throw core::Exception(
            QStringLiteral(
                "در صفحه‌هاي گزارش «%1» پس از سرصفحه و پاصفحه "
                "جايي براي نوارهاي گزارش نمي‌ماند.")
                .arg(ValueText::Isolated(report_.name)),
            QStringLiteral("EReportError"));
    }
    // The item is named by its whole text, the one whose lines hold this one.
    QString text = uncut->text;
    // Earlier cuts have moved the text up by moved, while arranged.texts still holds positions
    // from the top of the whole band; adding it back makes the two comparable.
    const QPointF middle = uncut->rect.center() + QPointF(0.0, moved);
    for (const auto& [lines, whole] : arranged.texts) {
        if (lines.contains(middle)) {
            text = whole;
        }
    }
    constexpr qsizetype kShown = 40;
    text.replace(DrawOp::kPageCount, u'#');
    if (text.size() > kShown) {
        text = text.left(kShown) + QChar(0x2026); // …
    }
    throw core::Exception(
        QStringLiteral("متن «%1» در گزارش «%2» از جاي يک صفحه بلندتر است و "
                       "نمي‌توان آن را ميان صفحه‌ها بخش کرد.")
            .arg(ValueText::Isolated(text), ValueText::Isolated(report_.name)),
        QStringLiteral("EReportError"));
}

// Measures x from the side where reading starts. With a left margin of 15, a content width of 180,
// x 10 and width 40, the left edge is at 25 in a left-to-right report and at 145 in a
// right-to-left one.
double LayoutEngine::PhysicalX(double x, double width) const {
    const PageSetup& setup = report_.page;
    return report_.direction == Qt::RightToLeft
               ? setup.marginLeft + setup.ContentWidth() - x - width
               : setup.marginLeft + x;
}

// For page headers, repeated headers and footers: there is no test for room and no page break, so
// NewPage and FinishPage can call it without starting another page themselves.
void LayoutEngine::Place(const Band& band, const Context& context) {
    Arranged arranged = Arrange(band, context);
    Put(std::move(arranged.ops), arranged.height);
}

// Finds the font in the document or appends it, so that texts shrunk to the same size share one
// entry and the numbers given out earlier stay valid.
int LayoutEngine::FontIndex(const FontSpec& font) {
    const qsizetype found = doc_.fonts.indexOf(font);
    if (found >= 0) {
        return static_cast<int>(found);
    }
    doc_.fonts.append(font);
    return static_cast<int>(doc_.fonts.size() - 1);
}

// Works in two passes, because one text that grows moves or stretches other items: all texts are
// fitted first, and only then is anything drawn. It changes neither y_ nor the page, so Lay and
// Spread can arrange a band again.
LayoutEngine::Arranged LayoutEngine::Arrange(const Band& band, const Context& context) {
    std::vector<Fitted> fitted(static_cast<std::size_t>(band.items.size()));
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        if (band.items[i].kind == ReportItem::Kind::Text) {
            fitted[static_cast<std::size_t>(i)] = Fit(band.items[i], context);
        }
    }
    const Growth growth = GrowthOf(band, fitted);
    Arranged arranged;
    arranged.height = growth.Grown(band.height);
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        const std::size_t before = arranged.ops.size();
        Draw(band.items[i], fitted[static_cast<std::size_t>(i)], growth, arranged.ops);
        // The area covered by all lines of this item is kept with its whole text, so that TooTall
        // can name the item from a single line of it.
        QRectF lines;
        for (std::size_t op = before; op < arranged.ops.size(); ++op) {
            if (arranged.ops[op].kind == DrawOp::Kind::Text) {
                lines |= arranged.ops[op].rect;
            }
        }
        if (!lines.isNull()) {
            arranged.texts.push_back({lines, fitted[static_cast<std::size_t>(i)].text});
        }
    }
    return arranged;
}

LayoutEngine::Fitted LayoutEngine::Fit(const ReportItem& item, const Context& context) {
    Fitted fit;
    fit.text = Resolve(item.content, context, fit.pageCount);
    if (fit.text.size() > ReportItem::kLongestText) {
        throw core::Exception(
            QStringLiteral(
                "متن يک قلم گزارش «%1» با مقدارهايش %2 نويسه است؛ "
                "بيش از %3 نويسه در يک متن گزارش نمي‌گنجد.")
                .arg(ValueText::Isolated(report_.name),
                     ValueText::PersianDigits(QString::number(fit.text.size())),
                     ValueText::PersianDigits(QString::number(ReportItem::kLongestText))),
            QStringLiteral("EReportError"));
    }
    fit.direction = DirectionOf(fit.text, report_.direction);
    fit.font = item.font;
    // Must match the area that Draw hands to DrawText, which leaves the same padding on both sides
    // of a cell.
    const double width = item.rect.width() - (IsCell(item) ? 2.0 * kCellPadding : 0.0);
    const PageCountRoom measured = PageCountRoom::Of(fit.text, persian_);
    fit.lines = measure_.Lines(doc_.fonts[fit.font], measured.text, width, fit.direction);
    if (fit.lines.size() > 1 && item.shrinkTo > 0.0 && item.shrinkTo < doc_.fonts[fit.font].size) {
        FontSpec smaller = doc_.fonts[fit.font];
        // Tries smaller sizes in steps of a quarter point until the text takes one line or the
        // limit is reached: from 10 down to 9.4 it tries 9.75, 9.5 and 9.4. If it still breaks at
        // the limit, the small size stays and the box grows.
        while (fit.lines.size() > 1 && smaller.size > item.shrinkTo) {
            smaller.size = std::max(item.shrinkTo, smaller.size - 0.25);
            fit.lines = measure_.Lines(smaller, measured.text, width, fit.direction);
        }
        fit.font = FontIndex(smaller);
    }
    fit.lines = fit.lines.size() == 1 ? QStringList{fit.text} : measured.Back(fit.lines);
    fit.lineHeight = measure_.LineHeight(doc_.fonts[fit.font]);
    // Only a broken text makes its box grow: three lines of 5 mm in a box of 8 ask for 7 more. A
    // single line never does, even in a box lower than the line.
    const double needed = fit.lines.size() > 1 ? fit.lineHeight * fit.lines.size() : 0.0;
    fit.growth = std::max(0.0, needed - item.rect.height());
    return fit;
}

// Growing a box moves down everything below its bottom; the boxes beside it, and those holding
// it, stretch with it. Boxes ending at one height grow together, by the most any of them needs.
LayoutEngine::Growth LayoutEngine::GrowthOf(const Band& band, const std::vector<Fitted>& fitted) {
    std::vector<std::pair<double, double>> wanted; // a box's bottom, how much it grows
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        if (const double grow = fitted[static_cast<std::size_t>(i)].growth; grow > kEpsilon) {
            wanted.emplace_back(band.items[i].rect.bottom(), grow);
        }
    }
    // Brings equal bottoms next to each other, so that comparing with the last step is enough to
    // merge them: growths of 4 and 6 at bottom 10 become one step of 6.
    std::sort(wanted.begin(), wanted.end());
    Growth growth;
    for (const auto& [bottom, grow] : wanted) {
        if (!growth.steps.empty() && std::abs(growth.steps.back().first - bottom) < kEpsilon) {
            growth.steps.back().second = std::max(growth.steps.back().second, grow);
        } else {
            growth.steps.emplace_back(bottom, grow);
        }
    }
    return growth;
}

// Moves a height down by every step whose bottom is at or above it. With one step of 6 at 10, a
// box from 4 to 10 becomes 4 to 16, the box below it from 10 to 15 becomes 16 to 21, and one from
// 2 to 12 beside them becomes 2 to 18.
double LayoutEngine::Growth::Grown(double y) const {
    double offset = 0.0;
    for (const auto& [bottom, grow] : steps) {
        if (bottom <= y + kEpsilon) {
            offset += grow;
        }
    }
    return y + offset;
}

bool LayoutEngine::IsCell(const ReportItem& item) {
    return item.fill.isValid() || item.borderWidth > 0.0;
}

void LayoutEngine::Draw(const ReportItem& item, const Fitted& fit, const Growth& growth,
                        std::vector<DrawOp>& ops) const {
    if (item.kind == ReportItem::Kind::Line) {
        DrawOp op;
        op.kind = DrawOp::Kind::Line;
        // Each end moves by the growth above it, so an upright rule stretches along with the boxes
        // beside it.
        op.line = QLineF(PhysicalX(item.line.x1(), 0.0), growth.Grown(item.line.y1()),
                         PhysicalX(item.line.x2(), 0.0), growth.Grown(item.line.y2()));
        op.penWidth = item.borderWidth;
        op.pen = item.borderColor;
        ops.push_back(std::move(op));
        return;
    }
    const double top = growth.Grown(item.rect.top());
    const QRectF rect(PhysicalX(item.rect.x(), item.rect.width()), top, item.rect.width(),
                      growth.Grown(item.rect.bottom()) - top);
    // The box goes into the list before its text, so that its fill does not cover the text when
    // the operations are painted in order.
    if (IsCell(item)) {
        DrawOp box;
        box.kind = DrawOp::Kind::Box;
        box.rect = rect;
        box.penWidth = item.borderWidth;
        box.pen = item.borderColor;
        box.fill = item.fill;
        ops.push_back(std::move(box));
    }
    if (item.kind == ReportItem::Kind::Text) {
        DrawText(item, fit,
                 IsCell(item) ? rect.adjusted(kCellPadding, 0.0, -kCellPadding, 0.0) : rect, ops);
    }
}

void LayoutEngine::DrawText(const ReportItem& item, const Fitted& fit, const QRectF& area,
                            std::vector<DrawOp>& ops) const {
    Qt::Alignment horizontal = Qt::AlignHCenter;
    if (item.align != ReportItem::Align::Center) {
        // Start means left in a left-to-right report and right in a right-to-left one, and End the
        // opposite. It follows the report's direction, not that of the text itself.
        const bool toLeft =
            (item.align == ReportItem::Align::Start) != (report_.direction == Qt::RightToLeft);
        horizontal = toLeft ? Qt::AlignLeft : Qt::AlignRight;
    }
    const Qt::Alignment vertical = item.valign == ReportItem::VAlign::Top      ? Qt::AlignTop
                                   : item.valign == ReportItem::VAlign::Bottom ? Qt::AlignBottom
                                                                               : Qt::AlignVCenter;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.font = fit.font;
    op.direction = fit.direction;
    // A single line gets the whole area, and the painter aligns it there. It uses the full text,
    // with the page-count flag found while resolving.
    if (fit.lines.size() == 1) {
        op.rect = area;
        op.text = fit.text;
        op.hasPageCount = fit.pageCount;
        op.alignment = horizontal | vertical;
        ops.push_back(std::move(op));
        return;
    }
    // One operation a line, so that every device draws the same lines.
    const double block = fit.lineHeight * fit.lines.size();
    double y = area.top();
    // The lines are placed as one block: 15 mm of lines in an area from 10 to 35 start at 22.5 -
    // 7.5 = 15. Each line is then centred in its own strip.
    if (vertical == Qt::AlignVCenter) {
        y = area.center().y() - block / 2.0;
    } else if (vertical == Qt::AlignBottom) {
        y = area.bottom() - block;
    }
    for (const QString& line : fit.lines) {
        DrawOp part = op;
        part.rect = QRectF(area.left(), y, area.width(), fit.lineHeight);
        part.text = line;
        part.hasPageCount = line.contains(DrawOp::kPageCount);
        part.alignment = horizontal | Qt::AlignVCenter;
        ops.push_back(std::move(part));
        y += fit.lineHeight;
    }
}

LayoutEngine::PageCountRoom LayoutEngine::PageCountRoom::Of(const QString& text, bool persian) {
    PageCountRoom room;
    if (!text.contains(DrawOp::kPageCount)) {
        room.text = text;
        return room;
    }
    // The count is known only when painting: room for four digits, each of them remembered as
    // the place of the stand-in it measures.
    const QString digits = ValueText::Number(std::int64_t{8888}, persian);
    room.from.reserve(text.size() + 3 * text.count(DrawOp::kPageCount));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == DrawOp::kPageCount) {
            room.text += digits;
            for (qsizetype d = 0; d < digits.size(); ++d) {
                room.from.push_back({i, d == 0});
            }
        } else {
            room.text += text[i];
            room.from.push_back({i, true});
        }
    }
    room.original = text;
    return room;
}

QStringList LayoutEngine::PageCountRoom::Back(const QStringList& lines) const {
    if (from.empty()) {
        return lines;
    }
    // The lines are the measured text's own parts, in order, with only spaces between them. A
    // break inside the four digits puts the count on the line where they begin.
    QStringList back;
    qsizetype cursor = 0;
    for (const QString& line : lines) {
        // Searching from the end of the previous line keeps a repeated piece of text from being
        // found at its earlier place.
        const qsizetype at = text.indexOf(line, cursor);
        if (at < 0 || line.isEmpty()) {
            back << line;
            continue;
        }
        const qsizetype last = at + line.size() - 1;
        const Place& first = from[static_cast<std::size_t>(at)];
        const qsizetype begin = first.starts ? first.index : first.index + 1;
        const qsizetype end = from[static_cast<std::size_t>(last)].index + 1;
        back << original.mid(begin, std::max<qsizetype>(0, end - begin));
        cursor = last + 1;
    }
    return back;
}

// An empty scope means the band's own level, or the whole report for bands outside the groups. The
// span can be changed by the caller because TotalOf stores its results in it.
LayoutEngine::Span& LayoutEngine::ScopeSpan(const QString& scope, int defaultLevel) {
    if (scope == u"report" || (scope.isEmpty() && defaultLevel < 0)) {
        return all_;
    }
    if (scope.isEmpty()) {
        return open_[static_cast<std::size_t>(defaultLevel)];
    }
    for (qsizetype g = 0; g < report_.groups.size(); ++g) {
        if (report_.groups[g].name == scope) {
            return open_[static_cast<std::size_t>(g)];
        }
    }
    return all_; // the reader refuses unknown scopes
}

// Adds up a column once for each span and keeps the total there; a group opened later gets a new
// span and so new totals. Integers and reals are summed apart, which keeps a purely whole total
// exact: 2, "3" and 1.5 give whole 5 and real 1.5, shown as 6.5.
const LayoutEngine::Total& LayoutEngine::TotalOf(Span& span, int column) {
    auto found = span.totals.find(column);
    if (found != span.totals.end()) {
        return *found;
    }
    Total total;
    for (int pos = span.begin; pos < span.end; ++pos) {
        const db::Value& value =
            data_.rows[static_cast<std::size_t>(order_[static_cast<std::size_t>(pos)])]
                      [static_cast<std::size_t>(column)];
        switch (value.kind()) {
        case db::Value::Kind::Integer:
            total.whole += value.Integer();
            break;
        case db::Value::Kind::Real:
            total.real += value.Real();
            total.isReal = true;
            break;
        // A text counts if it reads as a number, tried as a whole number first; other texts add
        // nothing, just like rows without a value.
        case db::Value::Kind::Text: {
            bool ok = false;
            const qlonglong whole = value.Text().trimmed().toLongLong(&ok);
            if (ok) {
                total.whole += whole;
                break;
            }
            const double real = value.Text().trimmed().toDouble(&ok);
            if (ok) {
                total.real += real;
                total.isReal = true;
            }
            break;
        }
        case db::Value::Kind::Null:
            break;
        }
    }
    return *span.totals.insert(column, total);
}

QString LayoutEngine::FormatTotal(const Total& total) const {
    if (total.isReal) {
        return ValueText::Number(static_cast<double>(total.whole) + total.real, persian_);
    }
    return ValueText::Number(total.whole, persian_);
}

// Joins the parts into one text. The flag is only ever set here, never cleared, so the caller must
// pass it in as false.
QString LayoutEngine::Resolve(const QList<ContentPart>& content, const Context& context,
                              bool& pageCount) {
    QString text;
    for (const ContentPart& part : content) {
        switch (part.kind) {
        case ContentPart::Kind::Literal:
            text += part.text;
            break;
        case ContentPart::Kind::Field:
            // A context without a row, as in a report that has no rows, leaves the field out.
            if (context.row >= 0) {
                const auto& row = data_.rows[static_cast<std::size_t>(
                    order_[static_cast<std::size_t>(context.row)])];
                text +=
                    ValueText::Format(row[static_cast<std::size_t>(Column(part.text))], persian_);
            }
            break;
        case ContentPart::Kind::Sum:
            text += FormatTotal(TotalOf(ScopeSpan(part.scope, context.scope), Column(part.text)));
            break;
        case ContentPart::Kind::Count: {
            const Span& span = ScopeSpan(part.scope, context.scope);
            // Counts the lines of the span, not its rows, so rows skipped by IsLine are left out.
            text += ValueText::Number(std::int64_t{span.lines}, persian_);
            break;
        }
        case ContentPart::Kind::Row:
            text += ValueText::Number(std::int64_t{context.rowNumber}, persian_);
            break;
        case ContentPart::Kind::Page:
            // Pages are added one at a time as the layout goes on, so the number of pages so far
            // is the number of the current one.
            text += ValueText::Number(std::int64_t{doc_.PageCount()}, persian_);
            break;
        case ContentPart::Kind::Pages:
            text += DrawOp::kPageCount;
            pageCount = true;
            break;
        case ContentPart::Kind::Date: {
            const QCalendar calendar(report_.calendar == ReportDefinition::Calendar::Jalali
                                         ? QCalendar::System::Jalali
                                         : QCalendar::System::Gregorian);
            const QString date = date_.toString(part.text, calendar);
            // The digits are replaced after formatting, so the date format does not depend on the
            // report's digits.
            text += persian_ ? ValueText::PersianDigits(date) : date;
            break;
        }
        }
    }
    return text;
}

} // namespace reports
