#pragma once

#include "reports/ReportDefinition.h"

#include <QList>
#include <QString>

namespace reports {

// The content of a report project file.
struct ProjectDefinition {
    QString activeReport;
    QList<ReportDefinition> reports;

    // The report recorded as active, or the first report when none has that name.
    const ReportDefinition& Active() const;
};

} // namespace reports
