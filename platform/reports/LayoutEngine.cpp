#include "reports/LayoutEngine.h"

#include "core/Exception.h"
#include "reports/ValueText.h"

#include <QCalendar>
#include <algorithm>

namespace reports {

namespace {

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
    if (a.kind() == db::Value::Kind::Integer && b.kind() == db::Value::Kind::Integer) {
        return a.Integer() < b.Integer() ? -1 : a.Integer() > b.Integer() ? 1 : 0;
    }
    auto number = [](const db::Value& v) {
        return v.kind() == db::Value::Kind::Integer ? static_cast<double>(v.Integer()) : v.Real();
    };
    return number(a) < number(b) ? -1 : number(a) > number(b) ? 1 : 0;
}

} // namespace

LayoutEngine::LayoutEngine(const ReportDefinition& report, const ReportData& data, QDate date)
    : report_(report), data_(data), date_(date),
      persian_(report.digits == ReportDefinition::Digits::Persian) {}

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

std::optional<ReportDocument> LayoutEngine::Run(const Progress& progress) {
    CheckColumns(report_, data_);
    SortRows();
    for (const GroupDefinition& group : report_.groups) {
        groupColumns_.push_back(Column(group.column));
    }
    const int rowCount = static_cast<int>(order_.size());
    const int groupCount = static_cast<int>(report_.groups.size());
    all_ = Span{0, rowCount, {}};
    open_.assign(static_cast<std::size_t>(groupCount), Span{});

    doc_ = ReportDocument{};
    doc_.title = report_.caption;
    doc_.pageSize = report_.page.size;
    doc_.landscape = report_.page.landscape;
    doc_.fonts = report_.fonts;
    doc_.persianDigits = persian_;

    nextRow_ = rowCount > 0 ? 0 : -1;
    NewPage(-1, false);
    if (report_.title.present) {
        Place(report_.title, {nextRow_, -1, 0});
    }

    for (int pos = 0; pos < rowCount; ++pos) {
        nextRow_ = pos;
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
        if ((pos == 0 || level < groupCount) && report_.columnHeader.present) {
            EnsureRoom(report_.columnHeader.height + report_.detail.height, groupCount - 1, false);
            Place(report_.columnHeader, {pos, groupCount - 1, 0});
            pageFresh_ = false;
        }
        if (report_.detail.present) {
            EnsureRoom(report_.detail.height, groupCount - 1, report_.columnHeader.present);
            const int begin = groupCount > 0 ? open_.back().begin : 0;
            Place(report_.detail, {pos, groupCount - 1, pos - begin + 1});
            pageFresh_ = false;
        }
        lastRow_ = pos;
        if (progress && pos % 256 == 255 && !progress(pos + 1, rowCount, doc_.PageCount())) {
            return std::nullopt;
        }
    }
    if (rowCount > 0) {
        for (int g = groupCount - 1; g >= 0; --g) {
            CloseGroup(g);
        }
    }
    nextRow_ = -1;
    if (report_.summary.present) {
        EnsureRoom(report_.summary.height, -1, false);
        Place(report_.summary, {lastRow_, -1, 0});
    }
    FinishPage();
    if (progress && !progress(rowCount, rowCount, doc_.PageCount())) {
        return std::nullopt;
    }
    return std::move(doc_);
}

void LayoutEngine::OpenGroup(int level, int pos) {
    const int rowCount = static_cast<int>(order_.size());
    int end = pos + 1;
    while (end < rowCount && SameKeys(pos, end, level)) {
        ++end;
    }
    open_[static_cast<std::size_t>(level)] = Span{pos, end, {}};
    const GroupDefinition& group = report_.groups[level];
    if (group.newPage && !pageFresh_) {
        NewPage(level - 1, false);
    }
    if (!group.header.present) {
        return;
    }
    double keep = group.header.height;
    if (level == static_cast<int>(report_.groups.size()) - 1) {
        keep += report_.columnHeader.height + report_.detail.height;
    }
    EnsureRoom(keep, level - 1, false);
    Place(group.header, {pos, level, 0});
    pageFresh_ = false;
}

void LayoutEngine::CloseGroup(int level) {
    const GroupDefinition& group = report_.groups[level];
    if (group.footer.present) {
        EnsureRoom(group.footer.height, level, false);
        Place(group.footer, {open_[static_cast<std::size_t>(level)].end - 1, level, 0});
        pageFresh_ = false;
    }
}

void LayoutEngine::NewPage(int repeatLevels, bool withColumnHeader) {
    if (page_ != nullptr) {
        FinishPage();
    }
    doc_.pages.emplace_back();
    page_ = &doc_.pages.back();
    const PageSetup& setup = report_.page;
    y_ = setup.marginTop;
    bodyBottom_ = setup.size.height() - setup.marginBottom - report_.pageFooter.height;
    if (report_.pageHeader.present) {
        Place(report_.pageHeader, {nextRow_, -1, 0});
    }
    for (int g = 0; g <= repeatLevels; ++g) {
        const GroupDefinition& group = report_.groups[g];
        if (group.repeatHeader && group.header.present) {
            Place(group.header, {open_[static_cast<std::size_t>(g)].begin, g, 0});
        }
    }
    if (withColumnHeader) {
        Place(report_.columnHeader, {nextRow_, repeatLevels, 0});
    }
    pageFresh_ = true;
}

void LayoutEngine::FinishPage() {
    if (report_.pageFooter.present) {
        y_ = bodyBottom_;
        Place(report_.pageFooter, {lastRow_ >= 0 ? lastRow_ : nextRow_, -1, 0});
    }
}

void LayoutEngine::EnsureRoom(double height, int repeatLevels, bool withColumnHeader) {
    if (y_ + height > bodyBottom_ + kEpsilon && !pageFresh_) {
        NewPage(repeatLevels, withColumnHeader);
    }
}

double LayoutEngine::PhysicalX(double x, double width) const {
    const PageSetup& setup = report_.page;
    return report_.direction == Qt::RightToLeft
               ? setup.marginLeft + setup.ContentWidth() - x - width
               : setup.marginLeft + x;
}

void LayoutEngine::Place(const Band& band, const Context& context) {
    const bool rtl = report_.direction == Qt::RightToLeft;
    for (const ReportItem& item : band.items) {
        if (item.kind == ReportItem::Kind::Line) {
            DrawOp op;
            op.kind = DrawOp::Kind::Line;
            op.line = QLineF(PhysicalX(item.line.x1(), 0.0), y_ + item.line.y1(),
                             PhysicalX(item.line.x2(), 0.0), y_ + item.line.y2());
            op.penWidth = item.borderWidth;
            op.pen = item.borderColor;
            page_->push_back(std::move(op));
            continue;
        }
        const QRectF rect(PhysicalX(item.rect.x(), item.rect.width()), y_ + item.rect.y(),
                          item.rect.width(), item.rect.height());
        const bool cell = item.fill.isValid() || item.borderWidth > 0.0;
        if (cell) {
            DrawOp box;
            box.kind = DrawOp::Kind::Box;
            box.rect = rect;
            box.penWidth = item.borderWidth;
            box.pen = item.borderColor;
            box.fill = item.fill;
            page_->push_back(std::move(box));
        }
        if (item.kind == ReportItem::Kind::Box) {
            continue;
        }
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.rect = cell ? rect.adjusted(kCellPadding, 0.0, -kCellPadding, 0.0) : rect;
        op.text = Resolve(item.content, context, op.hasPageCount);
        op.font = item.font;
        op.direction = report_.direction;
        op.wrap = item.wrap;
        Qt::Alignment horizontal = Qt::AlignHCenter;
        if (item.align != ReportItem::Align::Center) {
            const bool toLeft = (item.align == ReportItem::Align::Start) != rtl;
            horizontal = toLeft ? Qt::AlignLeft : Qt::AlignRight;
        }
        const Qt::Alignment vertical = item.valign == ReportItem::VAlign::Top ? Qt::AlignTop
                                       : item.valign == ReportItem::VAlign::Bottom
                                           ? Qt::AlignBottom
                                           : Qt::AlignVCenter;
        op.alignment = horizontal | vertical;
        page_->push_back(std::move(op));
    }
    y_ += band.height;
}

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

QString LayoutEngine::Resolve(const QList<ContentPart>& content, const Context& context,
                              bool& pageCount) {
    QString text;
    for (const ContentPart& part : content) {
        switch (part.kind) {
        case ContentPart::Kind::Literal:
            text += part.text;
            break;
        case ContentPart::Kind::Field:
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
            text += ValueText::Number(std::int64_t{span.end - span.begin}, persian_);
            break;
        }
        case ContentPart::Kind::Row:
            text += ValueText::Number(std::int64_t{context.rowNumber}, persian_);
            break;
        case ContentPart::Kind::Page:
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
            text += persian_ ? ValueText::PersianDigits(date) : date;
            break;
        }
        }
    }
    return text;
}

} // namespace reports
