#pragma once

#include "reports/ProjectDefinition.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace reports {

// The report project component: names a project file, opens it once, and runs its active report
// over the connections that the reports name.
class TRvProject {
public:
    explicit TRvProject(QString name = QStringLiteral("RvProject1"));

    const QString& Name() const { return name_; }
    const QString& ProjectFile() const { return projectFile_; }
    void SetProjectFile(QString path) { projectFile_ = std::move(path); }

    // Reads the project file, unless the project is open already: the file is read at the first
    // Open that finds it and not again while the project stays open. A missing file raises
    // "The following reporting project does not exist:" CR and the path in double quotes, and
    // the project stays closed; a file that is not a report project raises its fault.
    void Open();
    void Close() { project_.reset(); }
    bool Active() const { return project_.has_value(); }

    // Opens the project if need be and runs its active report: the data is read through the
    // connection that the report names, then the output engine takes over. rowsRead, when given,
    // is called once the rows are read, before any dialog opens.
    void Execute(const std::function<void()>& rowsRead = {});

    // The report that Execute runs; the project must be open.
    const ReportDefinition& ActiveReport() const;

    // The date the reports print; today unless set (tests fix it).
    void SetDate(QDate date) { date_ = date; }

private:
    QString name_;
    QString projectFile_;
    std::optional<ProjectDefinition> project_;
    QDate date_;
};

} // namespace reports
