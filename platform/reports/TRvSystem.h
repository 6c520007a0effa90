#pragma once

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/TReportDest.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

class TRvOutputDialog;

// The output engine a run makes for itself: the output-options dialog, the status window while
// the pages are laid out, then the preview, the printer or the PDF file. Every modal dialog goes
// through the application's dialog service.
class TRvSystem {
public:
    TRvSystem();

    const QString& OutputFileName() const { return outputFileName_; }
    void SetOutputFileName(QString fileName) { outputFileName_ = std::move(fileName); }
    // The date that {date} shows; today unless set.
    void SetDate(QDate date) { date_ = date; }

    // Runs the report over the rows to the end: returns when the output is done, the operator
    // cancelled, or the preview is closed.
    void Execute(const ReportDefinition& report, const ReportData& data);

private:
    // The run once the output is chosen: the layout under the status window, then the output.
    void Produce(const ReportDefinition& report, const ReportData& data,
                 const TRvOutputDialog& options, const QStringList& printers) const;

    QString outputFileName_;
    QDate date_;
};

} // namespace reports
