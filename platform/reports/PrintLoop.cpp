#include "reports/PrintLoop.h"

#include "core/Exception.h"
#include "reports/PagePainter.h"

#include <QPainter>
#include <algorithm>

namespace reports {

std::vector<int> PrintLoop::Sequence(int pageCount, const PrintOptions& options) {
    std::vector<int> sequence;
    if (pageCount <= 0) {
        return sequence;
    }
    int first = 1;
    int last = pageCount;
    if (options.fromPage > 0 || options.toPage > 0) {
        first = std::clamp(options.fromPage > 0 ? options.fromPage : 1, 1, pageCount);
        last = std::clamp(options.toPage > 0 ? options.toPage : pageCount, first, pageCount);
    }
    const int copies = std::max(1, options.copies);
    const int pages = last - first + 1;
    if (options.collate) {
        for (int copy = 0; copy < copies; ++copy) {
            for (int page = first; page <= last; ++page) {
                sequence.push_back(page - 1);
            }
            if (options.duplex != QPrinter::DuplexNone && pages % 2 == 1 && copy + 1 < copies) {
                sequence.push_back(kBlankPage);
            }
        }
    } else {
        for (int page = first; page <= last; ++page) {
            for (int copy = 0; copy < copies; ++copy) {
                sequence.push_back(page - 1);
            }
        }
    }
    return sequence;
}

bool PrintLoop::Print(const ReportDocument& document, QPrinter& printer,
                      const PrintOptions& options, const Progress& progress) {
    const std::vector<int> sequence = Sequence(document.PageCount(), options);
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setDuplex(options.duplex);
    printer.setDocName(document.title);

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw core::Exception(
            QStringLiteral("چاپگر «%1» چاپ را آغاز نکرد").arg(printer.printerName()),
            QStringLiteral("EReportError"));
    }
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    const double fit = std::min({1.0, paper.width() / document.pageSize.width(),
                                 paper.height() / document.pageSize.height()});
    const double dotsPerMm = printer.resolution() / 25.4;
    const QPointF origin((paper.width() - document.pageSize.width() * fit) / 2.0 * dotsPerMm,
                         (paper.height() - document.pageSize.height() * fit) / 2.0 * dotsPerMm);
    const PagePainter pages(document);
    const int sheets = static_cast<int>(sequence.size());
    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0) {
            printer.newPage();
        }
        const int page = sequence[static_cast<std::size_t>(sheet)];
        if (page != kBlankPage) {
            pages.Paint(painter, page, dotsPerMm * fit, origin);
        }
        if (progress && !progress(sheet + 1, sheets)) {
            printer.abort();
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

} // namespace reports
