#pragma once

#include "reports/ReportDocument.h"

#include <QString>
#include <functional>
#include <vector>

namespace reports {

// Writes laid-out pages to a PDF file through cairo's PDF surface, the text shaped by Pango
// (HarfBuzz) with each glyph cluster's own characters, so that the file's text gives back the
// stored texts: the letters themselves rather than their shaped forms, the non-joiner kept. The
// fonts are embedded. The file appears whole or not at all.
class PdfOutput {
public:
    // Told after each page; answering false stops the writing and leaves no file.
    using Progress = std::function<bool(int pagesDone, int pageCount)>;

    // True when the file is written, false when the progress callback stopped it.
    static bool Write(const ReportDocument& document, const QString& path,
                      const Progress& progress = {});
    // The same with the given pages (0-based) as its sheets, in that order; a sheet of
    // PrintLoop::kBlankPage is left blank. A print job's document: its copies made here.
    static bool WriteSheets(const ReportDocument& document, const std::vector<int>& sheets,
                            const QString& path, const Progress& progress = {});
};

} // namespace reports
