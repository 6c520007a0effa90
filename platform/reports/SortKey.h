/*
 * Pairs a column name with its direction, ascending unless set otherwise.
 */
#pragma once

#include <QString>

namespace reports {

struct SortKey {
    QString column;
    bool descending = false;
};

} // namespace reports
