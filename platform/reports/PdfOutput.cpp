#include "reports/PdfOutput.h"

#include "core/Exception.h"
#include "reports/PagePainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace reports {

namespace {

[[noreturn]] void CannotWrite(const QString& path, const QString& reason) {
    throw core::Exception(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, reason),
                          QStringLiteral("EReportError"));
}

} // namespace

void PdfOutput::Write(const ReportDocument& document, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        CannotWrite(path, file.errorString());
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("UnitSelection report engine"));
        const QSizeF portrait =
            document.landscape ? document.pageSize.transposed() : document.pageSize;
        writer.setPageLayout(QPageLayout(
            QPageSize(portrait, QPageSize::Millimeter),
            document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            CannotWrite(path, QStringLiteral("the PDF writer could not start"));
        }
        const PagePainter pages(document);
        const double dotsPerMm = writer.resolution() / 25.4;
        for (int page = 0; page < document.PageCount(); ++page) {
            if (page > 0) {
                writer.newPage();
            }
            pages.Paint(painter, page, dotsPerMm);
        }
        painter.end();
    }
    if (!file.commit()) {
        CannotWrite(path, file.errorString());
    }
}

} // namespace reports
