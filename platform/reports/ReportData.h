#pragma once

#include "db/Value.h"

#include <QStringList>
#include <vector>

namespace reports {

// What a connection hands to a report: its columns and a copy of every row, first to last.
struct ReportData {
    QStringList columns;
    std::vector<std::vector<db::Value>> rows;

    // The column's index, its name compared without regard to letter case; -1 when absent.
    int ColumnIndex(const QString& column) const;
};

} // namespace reports
