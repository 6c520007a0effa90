/*
 * Gathers the names of the columns a report needs by walking its sort keys, groups, skip list,
 * file name and bands in that order, passing each name through one helper that drops blanks and
 * repeats.
 */
#include "reports/ReportDefinition.h"

namespace reports {

namespace {

void AddColumn(QStringList& columns, const QString& column) {
    // Names that differ only in letter case count as one: after "City", a later "CITY" adds
    // nothing and the first spelling stays.
    if (!column.isEmpty() && !columns.contains(column, Qt::CaseInsensitive)) {
        columns.append(column);
    }
}

void AddBand(QStringList& columns, const Band& band) {
    for (const ReportItem& item : band.items) {
        for (const ContentPart& part : item.content) {
            if (part.kind == ContentPart::Kind::Field || part.kind == ContentPart::Kind::Sum) {
                AddColumn(columns, part.text);
            }
        }
    }
}

} // namespace

QStringList ReportDefinition::Columns() const {
    QStringList columns;
    for (const SortKey& key : sort) {
        AddColumn(columns, key.column);
    }
    for (const GroupDefinition& group : groups) {
        AddColumn(columns, group.column);
        AddBand(columns, group.header);
        AddBand(columns, group.footer);
        AddBand(columns, group.empty);
    }
    for (const QString& column : detail.skipEmpty) {
        AddColumn(columns, column);
    }
    // A Sum part in the file name adds no column, unlike one in a band.
    for (const ContentPart& part : fileName) {
        if (part.kind == ContentPart::Kind::Field) {
            AddColumn(columns, part.text);
        }
    }
    for (const Band* band : {&title, &pageHeader, &columnHeader, &detail, &summary, &pageFooter}) {
        AddBand(columns, *band);
    }
    return columns;
}

} // namespace reports
