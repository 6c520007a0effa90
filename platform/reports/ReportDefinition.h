#pragma once

#include "reports/Band.h"
#include "reports/ContentPart.h"
#include "reports/FontSpec.h"
#include "reports/GroupDefinition.h"
#include "reports/PageSetup.h"
#include "reports/SortKey.h"

#include <QList>
#include <QString>
#include <Qt>

namespace reports {

// One report of a project file, as read: page, reading order, fonts, the data view and the bands.
struct ReportDefinition {
    enum class Digits { Latin, Persian };
    enum class Calendar { Gregorian, Jalali };

    QString name;
    QString caption;
    // The name proposed for a PDF file of the report: literal text, fields of the first row and
    // the date; empty: the caption.
    QList<ContentPart> fileName;
    PageSetup page;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Digits digits = Digits::Latin;
    Calendar calendar = Calendar::Gregorian;
    QList<FontSpec> fonts; // fonts[0] is the report's own font

    QString viewName;
    QString connection;
    QList<SortKey> sort;
    QList<GroupDefinition> groups; // outermost first

    Band title;
    Band pageHeader;
    Band columnHeader;
    Band detail;
    Band summary;
    Band pageFooter;

    // Every column the report reads: fields, sums, group and sort columns.
    QStringList Columns() const;
};

} // namespace reports
