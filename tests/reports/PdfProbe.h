#pragma once

#include <QString>
#include <QStringList>

namespace reportstest {

// Reads a PDF back with poppler's pdftotext and pdfinfo.
class PdfProbe {
public:
    // The text of one page (1-based) or of all pages (0), normalised for comparison: pdftotext
    // gives Arabic letters as presentation forms (folded here with NFKC) and wraps right-to-left
    // runs in direction marks, and a zero-width non-joiner has no glyph to come back from; those
    // marks are dropped.
    static QString Text(const QString& pdf, int page = 0);
    // The non-empty lines of Text, trimmed.
    static QStringList Lines(const QString& pdf, int page = 0);
    static int Pages(const QString& pdf);
};

} // namespace reportstest
