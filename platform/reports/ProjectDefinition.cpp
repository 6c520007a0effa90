#include "reports/ProjectDefinition.h"

namespace reports {

const ReportDefinition& ProjectDefinition::Active() const {
    for (const ReportDefinition& report : reports) {
        if (report.name == activeReport) {
            return report;
        }
    }
    return reports.front(); // the reader refuses a project without reports
}

} // namespace reports
