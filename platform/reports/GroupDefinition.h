#pragma once

#include "reports/Band.h"

#include <QString>

namespace reports {

// Rows that follow one another with the same value in a column form one group; it opens with its
// header and closes with its footer.
struct GroupDefinition {
    QString name;
    QString column;
    Band header;
    Band footer;
    Band empty;                // laid below the header when the group has no line
    bool newPage = false;      // each group starts on a fresh page
    bool repeatHeader = false; // the header is laid again at the top of a page the group runs on to
};

} // namespace reports
