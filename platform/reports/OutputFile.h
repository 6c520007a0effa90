#pragma once

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"

#include <QDate>
#include <QString>

class QWidget;

namespace reports {

// Where a PDF file of a report goes: the proposed name, the name the operator typed made whole,
// and the checks before anything is written. The messages are the operator's, in Persian.
class OutputFile {
public:
    // The user's documents folder when there is one, otherwise the home folder.
    static QString ProposedFolder();
    // The report's file name (its "file-name" over the first row, else its caption) in the
    // proposed folder, with ".pdf". Characters that a file name cannot hold become "_".
    static QString Proposed(const ReportDefinition& report, const ReportData& data, QDate date);
    // A typed name made whole: a name without a folder goes into the given folder (never the
    // working folder), "~/" is the home folder, and ".pdf" is added when the name lacks it. A
    // name that ends in "/" or names an existing folder means that folder, with the file name
    // given (the proposed one) in it.
    static QString Complete(const QString& typed, const QString& folder, const QString& fileName);
    // Why the file cannot be written there, or nothing when it can: the folder is missing, is no
    // folder, cannot be written, or the name is a folder.
    static QString Fault(const QString& path);
    // The checks before a file is written: a fault is shown in the engine's error box; an
    // existing file is replaced only after a yes. True when the file may be written.
    static bool Confirm(const QString& path, QWidget* parent);

    // The save dialog of a report's PDF, right to left like the engine's other windows, opened
    // at this file; the file chosen, or nothing. Replacing is asked by Confirm, not by it.
    static QString Choose(const QString& proposed, QWidget* parent);

    static QString FileNameFrom(const QString& text);
};

} // namespace reports
