#pragma once

#include <QString>
#include <QStringList>

namespace reportstest {

// Reads a PDF back with poppler's pdftotext and pdfinfo.
class PdfProbe {
public:
    // The text of one page (1-based) or of all pages (0) as pdftotext gives it, less the
    // embedding marks (U+202A to U+202E) that it puts round each run of another direction.
    static QString Text(const QString& pdf, int page = 0);
    // The same with Arabic presentation forms folded to letters (NFKC) and non-joiners dropped:
    // for PDFs from Qt's own PDF writer (print jobs), whose text is made from the font's map.
    static QString FoldedText(const QString& pdf, int page = 0);
    // The non-empty lines of Text, trimmed.
    static QStringList Lines(const QString& pdf, int page = 0);
    // The fonts of the PDF as pdffonts lists them: name, whether embedded.
    static QStringList Fonts(const QString& pdf);
    static int Pages(const QString& pdf);
};

} // namespace reportstest
