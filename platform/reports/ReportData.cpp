/*
 * Finds a column by scanning from the left, so the first of two equal names wins.
 */
#include "reports/ReportData.h"

namespace reports {

int ReportData::ColumnIndex(const QString& column) const {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace reports
