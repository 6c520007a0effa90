#pragma once

#include <QPageRanges>
#include <QPrinter>
#include <QString>

namespace reports {

// What the operator chose for printing, in the output-options dialog or the print dialog; the
// print loop and the print job apply it themselves, the same way for every printer.
struct PrintOptions {
    enum class PageSet { All, Odd, Even }; // by the report's own page numbers

    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPageRanges pages; // 1-based; empty: every page
    PageSet pageSet = PageSet::All;
    bool reverse = false; // the last page first
    QString paper;        // the print system's name of the paper ("A4"); empty: the printer's own
};

} // namespace reports
