#include "reports/PrintRun.h"

#include "core/Exception.h"
#include "reports/PrintJob.h"
#include "reports/PrintLoop.h"
#include "reports/ReportBox.h"
#include "reports/TRvStatusWindow.h"
#include "reports/ValueText.h"

#include <QPrintEngine>
#include <QPrinter>

namespace reports {

namespace {

// The print dialog keeps the print system's own options (such as the page set) in this property
// of the print engine, as name and value one after the other.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QString Digits(qint64 number) {
    return ValueText::PersianDigits(QString::number(number));
}

// The value of one of those options; empty when the dialog did not set it.
QString CupsOption(const QPrinter& printer, QStringView name) {
    const QStringList cups = printer.printEngine() != nullptr
                                 ? printer.printEngine()->property(kCupsOptions).toStringList()
                                 : QStringList();
    for (qsizetype at = 0; at + 1 < cups.size(); at += 2) {
        if (cups[at] == name) {
            return cups[at + 1];
        }
    }
    return {};
}

// A page list typed in the dialog is the printer's own page range in Qt 6.4; from Qt 6.8 it is
// left to the print system as its page-ranges option, with the printer set to every page.
QPageRanges PagesOf(const QPrinter& printer) {
    if (printer.printRange() == QPrinter::PageRange) {
        return printer.pageRanges();
    }
    return QPageRanges::fromString(CupsOption(printer, u"page-ranges"));
}

PrintOptions::PageSet PageSetOf(const QPrinter& printer) {
    const QString set = CupsOption(printer, u"page-set");
    bool odd = set == u"odd";
    if (!odd && set != u"even") {
        return PrintOptions::PageSet::All;
    }
    // For a page range of the printer's own the dialog counts odd and even from the first page
    // printed, for a print system that sees only the pages printed: from an even first page it
    // has swapped them. Here they are the report's own page numbers, as they already are when
    // the print system was to choose the pages itself.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() % 2 == 0) {
        odd = !odd;
    }
    return odd ? PrintOptions::PageSet::Odd : PrintOptions::PageSet::Even;
}

} // namespace

PrintOptions PrintRun::OptionsOf(const QPrinter& printer) {
    PrintOptions options;
    options.copies = printer.copyCount();
    options.collate = printer.collateCopies();
    options.duplex = printer.duplex();
    options.pages = PagesOf(printer);
    options.pageSet = PageSetOf(printer);
    options.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    options.paper = PrintJob::PaperName(printer.pageLayout().pageSize());
    return options;
}

void PrintRun::CheckPages(int pageCount, const PrintOptions& options) {
    if (!PrintLoop::Pages(pageCount, options).empty()) {
        return;
    }
    throw core::Exception(
        QStringLiteral(
            "صفحه‌هاي برگزيده هيچ صفحه‌اي از گزارش را در "
            "بر ندارند (گزارش %1 صفحه دارد)؛ چيزي چاپ نشد.")
            .arg(Digits(pageCount)),
        QStringLiteral("EReportError"));
}

void PrintRun::Print(const ReportDocument& document, const QString& printer,
                     const PrintOptions& options, TRvStatusWindow& status) {
    CheckPages(document.PageCount(), options);
    const QString sending =
        QStringLiteral("فرستادن به چاپگر «%1»").arg(ValueText::Isolated(printer));
    const PrintJob::Outcome outcome = PrintJob::Send(
        document, printer, options, [&](PrintJob::Step step, qint64 done, qint64 total) {
            if (step == PrintJob::Step::HandOver && done < 0) {
                return status.Step(QStringLiteral("پيوستن به سامانه‌ي چاپ…"),
                                   0, 0);
            }
            const QString text =
                step == PrintJob::Step::Sheets
                    ? QStringLiteral("ساختن برگ %1 از %2").arg(Digits(done), Digits(total))
                    : sending;
            // The bytes of a big job are told in kilobytes, within the progress bar's range.
            const int scale = total > (1 << 30) ? 1024 : 1;
            return status.Step(text, static_cast<int>(done / scale),
                               static_cast<int>(total / scale));
        });
    if (outcome == PrintJob::Outcome::Held) {
        status.hide();
        ReportBox::Inform(
            QStringLiteral("چاپگر «%1» متوقف است: گزارش در صف آن ماند و تا "
                           "چاپگر دوباره به کار نيفتد چاپ نمي‌شود.")
                .arg(ValueText::Isolated(printer)),
            status.parentWidget());
    }
}

} // namespace reports
