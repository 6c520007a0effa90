/*
 * Runs a report from its project file: the project is opened on demand, the connection named by
 * the active report supplies the rows, and TRvSystem takes both to the output. Problems with the
 * file, the connection or the columns come up before the output dialog.
 */
#include "reports/TRvProject.h"

#include "core/Exception.h"
#include "reports/ConnectionList.h"
#include "reports/LayoutEngine.h"
#include "reports/OutputFile.h"
#include "reports/ProjectReader.h"
#include "reports/TRvSystem.h"
#include "reports/TRvTableConnection.h"

#include <QFileInfo>

namespace reports {

TRvProject::TRvProject(QString name) : name_(std::move(name)) {}

void TRvProject::Open() {
    if (project_) {
        return;
    }
    if (!QFileInfo(projectFile_).isFile()) {
        throw core::Exception(
            QStringLiteral("The following reporting project does not exist:\r\"") + projectFile_ +
                u'"',
            QStringLiteral("EReportError"));
    }
    project_ = ProjectReader::ReadFile(projectFile_);
}

const ReportDefinition& TRvProject::ActiveReport() const {
    if (!project_) {
        throw core::Exception(QStringLiteral("The reporting project is not open"),
                              QStringLiteral("EReportError"));
    }
    // The reference points into the open project and is no longer valid after Close.
    return project_->Active();
}

// The rowsRead callback must not close the project, because report still refers to it afterwards.
void TRvProject::Execute(const std::function<void()>& rowsRead) {
    Open();
    const ReportDefinition& report = ActiveReport();
    const TRvTableConnection* connection = ConnectionList::Find(report.connection);
    if (connection == nullptr) {
        throw core::Exception(QStringLiteral("The report \"%1\" reads from the data connection "
                                             "\"%2\", which does not exist")
                                  .arg(report.name, report.connection),
                              QStringLiteral("EReportError"));
    }
    const ReportData data = connection->Read();
    if (rowsRead)
        rowsRead();
    LayoutEngine::CheckColumns(report, data);

    TRvSystem system;
    if (date_.isValid()) {
        system.SetDate(date_);
    }
    // An unset date falls back to today here, as it does in TRvSystem's constructor, so file name
    // and pages agree.
    system.SetOutputFileName(
        OutputFile::Proposed(report, data, date_.isValid() ? date_ : QDate::currentDate()));
    system.Execute(report, data);
}

} // namespace reports
